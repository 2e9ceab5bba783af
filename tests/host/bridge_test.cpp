/*
 * Makes the host calls on a desktop with no VM and checks what they leave in two places: the call
 * record and the captured log. The record outlives a single test, and takeCalls both returns and
 * empties it, so each test starts from a drained record and reads its own calls back once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/jni/host_calls.h"
#include "game/app/globals.h"
#include "game/host/ad_call_jni.h"
#include "tests/support/harness.h"

namespace {

// No VM here (the desktop): every host call must find nothing, do nothing and still be
// recorded; only isFull_PageAdAvailable says so in the log.
class BridgeWithoutVM : public ::testing::Test {
protected:
    // Calls left by an earlier test would otherwise break the exact list comparison below.
    void SetUp() override { AdCall_Jni::takeCalls(); }
    rs::testing::LogCapture log;
};

// On the phone nobody takes the record, so it must not grow with every call.
TEST_F(BridgeWithoutVM, TheRecordKeepsOnlyTheNewestCalls) {
    // 1001 calls go in and 256 stay: 255 of these and the one different call after them, which
    // shows that the oldest are dropped.
    for (int i = 0; i < 1000; ++i) AdCall_Jni::BackButtonClicked();
    AdCall_Jni::showFullScreenAd();
    const std::vector<std::string> kept = AdCall_Jni::takeCalls();
    ASSERT_EQ(kept.size(), 256u);
    EXPECT_EQ(kept.front(), "BackButtonClicked");
    EXPECT_EQ(kept.back(), "showFullScreenAd");
}

TEST_F(BridgeWithoutVM, EveryOperationIsRecordedInOrderAndOnlyTheAdQueryLogs) {
    AdCall_Jni::showFullScreenAd();
    AdCall_Jni::showSmallBanner();
    AdCall_Jni::HideBanner();
    AdCall_Jni::SaveImageToJNI(true);
    AdCall_Jni::ShareImageToJNI(false);
    AdCall_Jni::MoreGame();
    AdCall_Jni::RateGame();
    AdCall_Jni::BackButtonClicked();
    // The streamed front() is evaluated only on failure, when there is a line to show.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().message;

    EXPECT_FALSE(AdCall_Jni::isFull_PageAdAvailable());
    const std::vector<std::string> expected = {
        "showFullScreenAd", "showSmallBanner",   "HideBanner",
        "SaveImageToJNI",   "ShareImageToJNI",   "MoreGame",
        "RateGame",         "BackButtonClicked", "isFull_PageAdAvailable"};
    EXPECT_EQ(AdCall_Jni::takeCalls(), expected);
    EXPECT_TRUE(AdCall_Jni::takeCalls().empty()) << "a take must empty the record";

    // Stops here on a wrong count, before the indexing below.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].message, " Befor ..... AdCall-jni Method Called on .....");
    EXPECT_EQ(log.lines()[1].message, "Static Method Not Available in Java Class.. Plz Define ");
    EXPECT_EQ(log.lines()[0].level, rs::LogLevel::Debug);
    EXPECT_EQ(log.lines()[0].tag, rs::game::kLogTag);
    // The first line contains this text after a prefix, so only a whole-message match gives 0.
    EXPECT_EQ(log.countExact("AdCall-jni Method Called on ....."), 0);
}

TEST_F(BridgeWithoutVM, AHostMethodIsNeverFound) {
    rs::jni::HostMethod method("showInterstitial", "()V");
    EXPECT_FALSE(method.found());
    EXPECT_FALSE(method.callVoid());
    EXPECT_FALSE(method.callVoid(true));
    // Starts true so that the false below proves callBool wrote it despite failing.
    bool answer = true;
    EXPECT_FALSE(method.callBool(answer));
    EXPECT_FALSE(answer);
}

}  // namespace
