// Sound through SDL2_mixer: on SDL's dummy audio driver, rendered to a file through its disk
// driver, and with no device at all; the limiter at the end of the mix on its own.

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/sdl/peak_limiter.h"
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
        ::unsetenv("SDL_DISKAUDIOFILE");
        ::unsetenv("SDL_DISKAUDIODELAY");
        setAssetRoot("");
    }
};

// The worst the game can do at once: the music with every effect channel starting together,
// the loudest effects twice over, and one more than there are channels. Rendered through SDL's
// disk driver (as fast as it can write, no waiting on a clock) and read back from the file: no
// sample reaches full scale, though the same sounds summed plainly would have.
TEST_F(SdlSound, NothingClipsWhateverPlaysAtOnce) {
    testing::TempDir dir;
    const std::string file = dir.file("mix.raw");
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    ::setenv("SDL_DISKAUDIODELAY", "0", 1);
    constexpr std::uint64_t kFrames = 2 * 44100;  // two seconds: every effect ends inside them
    int channels = 0;
    SdlAudio::MixReport report;
    {
        SdlAudio audio;
        ASSERT_TRUE(audio.hasDevice());
        int rate = 0;
        Uint16 format = 0;
        ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
        ASSERT_EQ(format, AUDIO_F32SYS);  // the disk driver writes what the mixer makes
        audio.playMusic("BG.mp3", true);
        const char* effects[] = {"level Complete.mp3", "level Complete.mp3", "Pimple Burst.mp3",
                                 "Pimple Burst.mp3",   "Button.mp3",         "Button.mp3",
                                 "level Complete.mp3", "Pimple Burst.mp3"};
        static_assert(std::size(effects) > SdlAudio::kEffectChannels);
        // The disk driver mixes far faster than real time, so a sound decoded at its first play
        // would start seconds of audio after the one before: decode them all first, silently,
        // so the real ones start together however busy the machine is.
        for (const char* effect : effects) audio.playEffect(effect, false, 1.0f, 0.0f, 0.0f);
        Mix_HaltChannel(-1);
        const std::uint64_t start = audio.mixReport().frames;
        for (const char* effect : effects) {
            EXPECT_GT(audio.playEffect(effect, false, 1.0f, 0.0f, 1.0f), 0) << effect;
        }
        ASSERT_TRUE(audio.waitUntilMixed(start + kFrames));
        report = audio.mixReport();
    }  // closing the device finishes the file
    const std::string bytes = testing::readFile(file);
    const std::size_t samples = bytes.size() / sizeof(float);
    ASSERT_GE(samples, kFrames * static_cast<std::size_t>(channels));
    std::vector<float> pcm(samples);
    std::memcpy(pcm.data(), bytes.data(), samples * sizeof(float));
    std::size_t clipped = 0;
    float peak = 0;
    for (const float x : pcm) {
        if (!(std::fabs(x) < 1.0f)) ++clipped;
        peak = std::max(peak, std::fabs(x));
    }
    EXPECT_EQ(clipped, 0u);
    EXPECT_LT(peak, 0.9f);
    EXPECT_GT(peak, 0.5f);           // and it is not silence
    EXPECT_GT(report.peakIn, 1.0f);  // this was a case that clips without the limiter
    EXPECT_LT(report.lowestGain, 1.0f);
}

// The limiter on its own: a quiet passage passes unchanged but for the make-up gain, the loudest
// sum is held under the ceiling on every sample, and the gain comes back afterwards.
TEST(PeakLimiterTest, HoldsPeaksUnderTheCeilingAndLetsQuietSoundThrough) {
    constexpr int kRate = 1000;
    PeakLimiter limiter(4.0f, 0.9f, kRate, 0.05f);
    std::vector<float> quiet(2 * 200);
    for (std::size_t i = 0; i < quiet.size(); ++i) {
        quiet[i] = 0.2f * std::sin(0.05f * static_cast<float>(i));  // at most 0.8 after make-up
    }
    std::vector<float> out = quiet;
    limiter.process(out.data(), out.size() / 2, 2);
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_FLOAT_EQ(out[i], 4.0f * quiet[i]) << i;
    EXPECT_EQ(limiter.lowestGain(), 1.0f);

    // Eight voices at full scale in phase, one channel louder than the other, a NaN among them.
    std::vector<float> loud(2 * 300);
    for (std::size_t f = 0; f < 300; ++f) {
        loud[2 * f] = (f % 7 < 3 ? 8.0f : -8.0f) / 8.0f;
        loud[2 * f + 1] = 0.5f * loud[2 * f];
    }
    loud[101] = std::nanf("");
    limiter.process(loud.data(), 300, 2);
    for (std::size_t i = 0; i < loud.size(); ++i) {
        ASSERT_LE(std::fabs(loud[i]), 0.9f) << i;
        ASSERT_TRUE(std::isfinite(loud[i])) << i;
    }
    EXPECT_GT(limiter.peakIn(), 3.9f);
    // Both channels turn down together: the stereo picture stays.
    EXPECT_NEAR(loud[2 * 200 + 1], 0.5f * loud[2 * 200], 1e-6f);

    // After the burst the gain recovers within a few release times.
    std::vector<float> after(2 * 400, 0.01f);
    limiter.process(after.data(), 400, 2);
    EXPECT_GT(limiter.gain(), 0.99f);
    EXPECT_NEAR(after.back(), 0.04f, 0.001f);
}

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

// A cut-short MP3 is one warning of ours, as music and as an effect, on a device and headless;
// the decoder, which would print its own warning about the stream's size, never sees it.
TEST_F(SdlSound, ATruncatedMp3IsOneLineOfOursAndNothingOnStandardError) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    testing::TempDir dir;
    for (const char* file : {"BG.mp3", "Button.mp3"}) {
        std::vector<std::uint8_t> bytes;
        std::string why;
        ASSERT_TRUE(readAsset(file, AssetKind::Music, bytes, why)) << why;
        EXPECT_EQ(mp3Truncation(bytes), "") << file;  // the shipped sounds are whole
        bytes.resize(bytes.size() * 2 / 5);
        testing::writeFile(dir.file(file), std::string(bytes.begin(), bytes.end()));
        EXPECT_NE(mp3Truncation(bytes).find("cut short"), std::string::npos) << file;
    }
    setAssetRoot(dir.path());
    testing::LogCapture log;
    ::testing::internal::CaptureStderr();
    {
        SdlAudio audio;
        ASSERT_TRUE(audio.hasDevice());
        audio.playMusic("BG.mp3", true);
        EXPECT_EQ(audio.musicState(), MusicState::Stopped);
        EXPECT_EQ(audio.playEffect("Button.mp3", false, 1.0f, 0.0f, 1.0f), 0);
        EXPECT_EQ(audio.playEffect("Button.mp3", false, 1.0f, 0.0f, 1.0f), 0);
        SilentAudio silent;
        silent.playMusic("BG.mp3", true);
        EXPECT_EQ(silent.musicState(), MusicState::Stopped);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(log.count("BG.mp3"), 2);  // the device's and the headless one's
    EXPECT_EQ(log.count("Button.mp3"), 1);
    EXPECT_EQ(log.lines().size(), 3u);
}

// Random bytes inside a stream that starts well: the decoder would say so in lines of its own,
// on the frame's thread as it loads and on the audio thread as it plays. It says nothing.
TEST_F(SdlSound, ADamagedMp3BodyPrintsNothingOfTheDecodersOwn) {
    testing::TempDir dir;
    std::uint32_t noise = 12345;
    for (const char* file : {"BG.mp3", "Button.mp3"}) {
        std::string bytes = testing::readFile(std::string(ROWSHIFT_ASSET_DIR "/") + file);
        ASSERT_GT(bytes.size(), 1000u);
        // The first frame's header stays, so both still open as MP3 streams.
        for (std::size_t i = 400; i < bytes.size(); ++i) {
            noise = noise * 1664525u + 1013904223u;
            bytes[i] = static_cast<char>(noise >> 24);
        }
        testing::writeFile(dir.file(file), bytes);
    }
    setAssetRoot(dir.path());
    const std::string mix = dir.file("mix.raw");
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", mix.c_str(), 1);
    ::setenv("SDL_DISKAUDIODELAY", "0", 1);
    // The disk driver announces itself on standard error: only the decoder is heard here.
    SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, SDL_NUM_LOG_PRIORITIES);
    testing::LogCapture ours;  // taken from standard error, which then holds only the libraries'
    ::testing::internal::CaptureStderr();
    {
        SdlAudio audio;
        ASSERT_TRUE(audio.hasDevice());
        audio.playMusic("BG.mp3", false);
        audio.playEffect("Button.mp3", false, 1.0f, 0.0f, 1.0f);
        // Half a second of the music, damaged all through, decoded as it plays.
        ASSERT_TRUE(audio.waitUntilMixed(audio.mixReport().frames + 22050));
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    SDL_LogResetPriorities();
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
