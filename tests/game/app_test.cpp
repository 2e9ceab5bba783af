/*
 * Runs the application object through its entry point, surface set-up, launch and
 * background/foreground changes, and checks what each leaves in the director, the recorded audio
 * calls, the log and the process-wide variables. A test builds its Harness first and then calls
 * app(), which makes the application on first use. Because the application and variables such as
 * MUSIC and View_Factor outlive a test body, the fixture resets them before and after.
 */
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#include "engine/application.h"
#include "engine/director.h"
#include "game/app/app.h"
#include "game/app/globals.h"
#include "game/host/view_factor.h"
#include "game/menu/hello_world.h"
#include "tests/support/harness.h"

namespace {

using rs::RecordingAudio;
using rs::testing::Harness;
using rs::testing::HarnessOptions;

class AppTest : public ::testing::Test {
protected:
    AppTest() { rs::game::resetProcessValues(); }
    // The Harness is a local of the test body, so it is already gone when this runs. View_Factor
    // is put back here because one test changes it and later tests would otherwise start squeezed.
    ~AppTest() override {
        rs::game::destroyAppForTesting();
        View_Factor = 1.0f;
        rs::game::resetProcessValues();
    }

    // Made on demand and not in the constructor, so that a test can set up its Harness first and
    // the entry test can still see that no application exists.
    rs::game::RowshiftApp& app() {
        if (rs::game::app() == nullptr) rowshift_native_entry(nullptr);
        return *rs::game::app();
    }
};

TEST_F(AppTest, NativeEntryMakesTheOneApplicationAndLogsOneLineUnderMain) {
    Harness h;
    ASSERT_EQ(rs::game::app(), nullptr);
    rowshift_native_entry(nullptr);
    ASSERT_NE(rs::game::app(), nullptr);
    int mainLines = 0;
    for (const auto& line : h.log().lines()) {
        if (line.tag == "main") {
            ++mainLines;
            EXPECT_EQ(line.level, rs::LogLevel::Debug);
        }
    }
    EXPECT_EQ(mainLines, 1);
}

TEST_F(AppTest, ConfigureSurfaceAsksForTheSevenAttributes) {
    Harness h;
    // Each starting value differs from the one expected below, so an attribute that
    // configureSurface left alone would show up, including multisampling, which has to go from 4
    // to 0.
    rs::View::setSurfaceAttributes(rs::SurfaceAttributes{1, 1, 1, 1, 1, 1, 4});
    app().configureSurface();
    const rs::SurfaceAttributes a = rs::View::surfaceAttributes();
    EXPECT_EQ(a.redBits, 8);
    EXPECT_EQ(a.greenBits, 8);
    EXPECT_EQ(a.blueBits, 8);
    EXPECT_EQ(a.alphaBits, 8);
    EXPECT_EQ(a.depthBits, 24);
    EXPECT_EQ(a.stencilBits, 8);
    EXPECT_EQ(a.multisamplingCount, 0);
}

TEST_F(AppTest, LaunchSetsUpTheDirectorAndRunsTheMenuFirst) {
    Harness h;  // 1080 x 1920 surface
    rs::View* view = h.director().view();
    // Far from the expected 1/60 second, so the check below proves that launch sets the interval.
    h.director().setAnimationInterval(0.5f);

    ASSERT_TRUE(app().launch());

    EXPECT_EQ(h.director().view(), view) << "an existing view is kept";
    // This is the surface height in pixels, not the 1024 design units that visibleSize reports.
    EXPECT_EQ(eDeviceScreenHeight, 1920.0f);
    EXPECT_EQ(h.director().animationInterval(), 0.016666668f);
    EXPECT_EQ(h.director().visibleSize(), (rs::Size{576, 1024}));
    EXPECT_EQ(h.audio().musicFile(), "BG.mp3");
    EXPECT_TRUE(h.audio().musicLoops());
    EXPECT_EQ(h.audio().musicState(), rs::MusicState::Playing);

    rs::Scene* scene = h.director().runningScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(scene->isTransition());
    ASSERT_EQ(scene->childCount(), 1u);
    EXPECT_NE(dynamic_cast<HelloWorld*>(scene->children().front()), nullptr);

    // New scenes take the host's squeeze from here on.
    View_Factor = 0.9f;
    // View_Factor was changed after launch and no other call was made, so the director has to
    // follow the variable and not a copy taken at launch.
    EXPECT_EQ(h.director().squeeze(), 0.9f);
}

TEST_F(AppTest, LaunchMakesAViewWhenThereIsNone) {
    Harness h;
    // With no view to keep, launch has to make one of 768 x 1024. That equals the design size, so
    // the scale is 1 and the pixel and design heights agree.
    h.director().setView(nullptr);
    ASSERT_TRUE(app().launch());
    ASSERT_NE(h.director().view(), nullptr);
    EXPECT_EQ(h.director().windowSize(), (rs::Size{768, 1024}));
    EXPECT_EQ(eDeviceScreenHeight, 1024.0f);
    EXPECT_EQ(h.director().visibleSize(), (rs::Size{768, 1024}));
}

// The settings present before launch and the two values expected after it; a key that is not
// stored reads as 0.
struct StoredKeysCase {
    std::map<std::string, int> stored;
    int best;
    int loop;
};

void PrintTo(const StoredKeysCase& c, std::ostream* os) {
    *os << "best " << c.best << ", loop " << c.loop << " from " << c.stored.size()
        << " stored keys";
}

// WithParamInterface adds just the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one from AppTest.
class LaunchKeysTest : public AppTest, public ::testing::WithParamInterface<StoredKeysCase> {};

TEST_P(LaunchKeysTest, ReadsBothStoredValues) {
    LEVEL_HSCORE = 77;  // whatever was there before launch is replaced
    LOOP_HS = 5;
    HarnessOptions options;
    options.settings = GetParam().stored;
    Harness h(options);
    ASSERT_TRUE(app().launch());
    EXPECT_EQ(LEVEL_HSCORE, GetParam().best);
    EXPECT_EQ(LOOP_HS, GetParam().loop);
    EXPECT_EQ(MUSIC, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, LaunchKeysTest,
    ::testing::Values(StoredKeysCase{{}, 0, 0},
                      StoredKeysCase{{{"LEVEL_HSCORE_KEY", 40}, {"LOOP_HS_KEY", 1}}, 40, 1},
                      StoredKeysCase{{{"LEVEL_HSCORE_KEY", 12}}, 12, 0}));

TEST_F(AppTest, LaunchWithSoundOffStartsNoMusic) {
    Harness h;
    MUSIC = 0;
    ASSERT_TRUE(app().launch());
    EXPECT_NE(h.audio().musicState(), rs::MusicState::Playing);
    EXPECT_TRUE(h.audio().musicFile().empty());
    // The state alone could not tell music that was started and then stopped from music that was
    // never started, so the recorded calls are searched too.
    for (const auto call : h.audio().calls()) EXPECT_NE(call, RecordingAudio::Call::PlayMusic);
}

TEST_F(AppTest, LaunchFailsWhenTheMenuCannotBeBuilt) {
    Harness h;
    // Makes the next layer set-up fail, which launch must report by returning false, with no scene
    // left running and an error in the log.
    rs::Layer::failNextSetUps(1);
    EXPECT_FALSE(app().launch());
    EXPECT_EQ(h.director().runningScene(), nullptr);
    bool logged = false;
    for (const auto& line : h.log().lines()) {
        logged = logged || (line.level == rs::LogLevel::Error && line.tag == rs::game::kLogTag &&
                            line.message.find("launch") != std::string::npos);
    }
    EXPECT_TRUE(logged);
}

// The audio calls are compared as whole lists, so their order counts and an extra call fails the
// test.
struct LifecycleCase {
    int music;
    std::vector<RecordingAudio::Call> onBackground;
    std::vector<RecordingAudio::Call> onForeground;
};

void PrintTo(const LifecycleCase& c, std::ostream* os) {
    *os << "MUSIC " << c.music;
}

class LifecycleTest : public AppTest, public ::testing::WithParamInterface<LifecycleCase> {};

TEST_P(LifecycleTest, StopsAndRestartsTheLoopAndFollowsTheSoundSwitch) {
    Harness h;
    ASSERT_TRUE(app().launch());
    h.frames(2);
    // Set after launch, so the music is playing at first in both cases.
    MUSIC = GetParam().music;
    if (MUSIC == 0) h.audio().pauseMusic();  // as the menu's sound button leaves it
    // Drops the calls made by launch and by the pause above, leaving those of the background
    // change.
    h.audio().clear();

    app().enterBackground();
    EXPECT_FALSE(h.director().isAnimating());
    const auto frames = h.director().frameCount();
    h.frames(30);
    EXPECT_EQ(h.director().frameCount(), frames) << "no frame runs in the background";
    EXPECT_EQ(h.audio().calls(), GetParam().onBackground);

    h.audio().clear();
    app().enterForeground();
    EXPECT_TRUE(h.director().isAnimating());
    // One frame asked for gives one frame counted: the 30 refused in the background are not made
    // up for.
    h.frames(1);
    EXPECT_EQ(h.director().frameCount(), frames + 1);
    EXPECT_EQ(h.audio().calls(), GetParam().onForeground);
    // With the switch off, the music stays paused as it was before going to the background;
    // returning must not restart it.
    EXPECT_EQ(h.audio().musicState(),
              MUSIC == 1 ? rs::MusicState::Playing : rs::MusicState::Paused);
}

INSTANTIATE_TEST_SUITE_P(SoundSwitch, LifecycleTest,
                         ::testing::Values(LifecycleCase{1,
                                                         {RecordingAudio::Call::PauseMusic,
                                                          RecordingAudio::Call::PauseEffects},
                                                         {RecordingAudio::Call::ResumeMusic,
                                                          RecordingAudio::Call::ResumeEffects}},
                                           LifecycleCase{0, {}, {}}));

}  // namespace
