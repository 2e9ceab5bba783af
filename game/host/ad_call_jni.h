#pragma once

#include <string>
#include <vector>

/// Calls into static methods of the host activity. Each does nothing when the host (or the
/// method) is not there.
class AdCall_Jni {
public:
    /// The host's answer to whether a full-screen ad is loaded; false when the host has no such
    /// method or its call fails.
    static bool isFull_PageAdAvailable();
    static void showFullScreenAd();
    static void showSmallBanner();
    static void HideBanner();
    static void SaveImageToJNI(bool value);
    static void ShareImageToJNI(bool value);
    static void MoreGame();
    static void RateGame();
    static void BackButtonClicked();

    /// Names of the operations called since the last take, the newest 256 at most (for scripted
    /// runs and tests).
    static std::vector<std::string> takeCalls();
};
