// Sound through SDL2_mixer, on SDL's dummy audio driver and with no device at all.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/sdl/sdl_audio.h"
#include "test_util.h"
#include "tests/support/harness.h"

namespace rs {
namespace {

class SdlSound : public ::testing::Test {
protected:
    void SetUp() override { setAssetRoot(ROWSHIFT_ASSET_DIR); }
    void TearDown() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        setAssetRoot("");
    }
};

TEST_F(SdlSound, MusicAndEffectsOnADevice) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    testing::LogCapture log;
    SdlAudio audio;
    ASSERT_TRUE(audio.hasDevice());
    audio.playMusic("BG.mp3", true);
    EXPECT_EQ(audio.musicState(), MusicState::Playing);
    audio.pauseMusic();
    EXPECT_EQ(audio.musicState(), MusicState::Paused);
    audio.resumeMusic();
    EXPECT_EQ(audio.musicState(), MusicState::Playing);
    EXPECT_GT(audio.playEffect("Button.mp3", false, 1.0f, -0.5f, 0.5f), 0);
    EXPECT_GT(audio.playEffect("Pimple Burst.mp3", false, 1.0f, 0.0f, 1.0f), 0);
    audio.pauseAllEffects();
    audio.resumeAllEffects();
    audio.stopMusic();
    EXPECT_EQ(audio.musicState(), MusicState::Stopped);
    EXPECT_EQ(log.lines().size(), 0u) << log.lines()[0].message;

    // A missing sound is reported once and plays nothing.
    EXPECT_EQ(audio.playEffect("nope.mp3", false, 1.0f, 0.0f, 1.0f), 0);
    EXPECT_EQ(audio.playEffect("nope.mp3", false, 1.0f, 0.0f, 1.0f), 0);
    EXPECT_EQ(log.count("nope.mp3"), 1);
}

// Music that is missing or not music does not play: the state says so, after one warning.
TEST_F(SdlSound, MusicThatCannotPlayLeavesTheStateStoppedWithOneWarning) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    testing::TempDir dir;
    testing::writeFile(dir.file("text.mp3"), "this is not music\n");
    setAssetRoot(dir.path());
    for (const char* file : {"missing.mp3", "text.mp3"}) {
        SCOPED_TRACE(file);
        testing::LogCapture log;
        SdlAudio audio;
        ASSERT_TRUE(audio.hasDevice());
        audio.playMusic(file, true);
        EXPECT_EQ(audio.musicState(), MusicState::Stopped);
        audio.pauseMusic();
        audio.resumeMusic();
        EXPECT_EQ(audio.musicState(), MusicState::Stopped);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.count(file), 1);
        // What the recording front says is what the device plays.
        RecordingAudio front(std::make_unique<SdlAudio>());
        front.playMusic(file, true);
        EXPECT_EQ(front.musicState(), MusicState::Stopped);
    }
}

TEST_F(SdlSound, NoDeviceIsOneWarningAndSilence) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing::LogCapture log;
    SdlAudio audio;
    EXPECT_FALSE(audio.hasDevice());
    audio.playMusic("BG.mp3", true);
    audio.pauseMusic();
    EXPECT_EQ(audio.musicState(), MusicState::Paused);  // the state is kept all the same
    audio.resumeMusic();
    EXPECT_EQ(audio.playEffect("Button.mp3", false, 1.0f, 0.0f, 1.0f), 0);
    audio.pauseAllEffects();
    audio.resumeAllEffects();
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warn);
    EXPECT_NE(log.lines()[0].message.find("no audio device"), std::string::npos);
}

}  // namespace
}  // namespace rs
