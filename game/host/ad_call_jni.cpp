/*
 * Passes the game's requests to static methods of the host activity. An operation is first noted
 * by name in a process-wide list, then looked up by method name and JNI signature, and called only
 * when the lookup succeeds. Requests without an answer go through the two callHost overloads; the
 * availability query takes the same steps itself because it needs a bool back. takeCalls hands the
 * list over and leaves it empty.
 */
#include "game/host/ad_call_jni.h"

#include "engine/jni/host_calls.h"
#include "engine/log.h"
#include "game/app/globals.h"

namespace {

std::vector<std::string>& calls() {
    static std::vector<std::string> made;
    return made;
}

// Nobody reads the record on the phone: keep only the newest calls so it cannot grow for ever.
constexpr std::size_t kKeptCalls = 256;

void record(const char* operation) {
    std::vector<std::string>& made = calls();
    // Dropping the oldest before adding holds the size at the limit: with 256 names kept, one
    // goes, 255 stay and the new one makes 256 again.
    if (made.size() >= kKeptCalls) made.erase(made.begin());
    made.emplace_back(operation);
}

void callHost(const char* operation, const char* method, const char* signature) {
    // Noted before the lookup, so the record shows the request even when the host has no such
    // method.
    record(operation);
    rs::jni::HostMethod host(method, signature);
    if (host.found()) host.callVoid();
}

void callHost(const char* operation, const char* method, const char* signature, bool value) {
    record(operation);
    rs::jni::HostMethod host(method, signature);
    if (host.found()) host.callVoid(value);
}

}  // namespace

bool AdCall_Jni::isFull_PageAdAvailable() {
    using rs::game::kLogTag;
    record("isFull_PageAdAvailable");
    RS_LOGD(kLogTag, " Befor ..... AdCall-jni Method Called on .....");
    rs::jni::HostMethod host("isInterstitialAvailable", "()Z");
    if (!host.found()) {
        RS_LOGD(kLogTag, "Static Method Not Available in Java Class.. Plz Define ");
        return false;
    }
    RS_LOGD(kLogTag, "AdCall-jni Method Called on .....");
    bool loaded = false;
    if (!host.callBool(loaded)) return false;
    if (loaded) RS_LOGD(kLogTag, " Full Page is Loaded ");
    return loaded;
}

void AdCall_Jni::showFullScreenAd() {
    callHost("showFullScreenAd", "showInterstitial", "()V");
}

void AdCall_Jni::showSmallBanner() {
    callHost("showSmallBanner", "bannerEnabled", "()V");
}

void AdCall_Jni::HideBanner() {
    callHost("HideBanner", "HideBanner", "()V");
}

void AdCall_Jni::SaveImageToJNI(bool value) {
    // The first name is what takeCalls reports, the second what the host declares, and they may
    // differ. The signature must fit the overload: (Z)V goes with the bool argument.
    callHost("SaveImageToJNI", "SaveImageAndroidJNI", "(Z)V", value);
}

void AdCall_Jni::ShareImageToJNI(bool value) {
    callHost("ShareImageToJNI", "shareGame", "(Z)V", value);
}

void AdCall_Jni::MoreGame() {
    callHost("MoreGame", "OpenMoreGame", "()V");
}

void AdCall_Jni::RateGame() {
    callHost("RateGame", "openRateGame", "()V");
}

void AdCall_Jni::BackButtonClicked() {
    callHost("BackButtonClicked", "BackButtonClicked", "()V");
}

std::vector<std::string> AdCall_Jni::takeCalls() {
    std::vector<std::string> taken;
    taken.swap(calls());
    return taken;
}
