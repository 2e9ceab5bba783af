#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace rs {

class PeakLimiter;

/// Why an MP3 whose Xing or Info tag counts more bytes than it has is cut short, or "" when
/// it is whole (or not an MP3, or has no byte count).
std::string mp3Truncation(const std::vector<std::uint8_t>& bytes);

/// Music and sound effects through SDL2_mixer. Without an audio device it logs one line
/// and stays silent; the music state is still kept, so the game sees the same behaviour.
/// With a device, music that cannot be read or decoded is one warning and the state stays
/// Stopped. Pitch is not supported by SDL2_mixer and is ignored.
///
/// The mix has headroom: it runs in floating point with every voice turned down so that the
/// music and all the effect channels at full scale at once still sum below full scale, then a
/// make-up gain and a peak limiter (PeakLimiter) bring it to its level without ever clipping.
/// At most kEffectChannels effects sound at once; one more takes the channel of the oldest.
class SdlAudio : public Audio {
public:
    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void playMusic(const std::string& file, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic() override;
    MusicState musicState() const override { return m_state; }
    int playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;

    /// False when no device could be opened (everything is silent).
    bool hasDevice() const { return m_device; }

    static constexpr int kEffectChannels = 7;

    /// What the mix has done so far (read on any thread).
    struct MixReport {
        std::uint64_t frames = 0;  // sample frames mixed
        float peakIn = 0;          // largest magnitude before the limiter (above 1: would clip)
        float lowestGain = 1;      // 1: the limiter never acted
    };
    MixReport mixReport() const;
    /// Blocks until at least `frames` sample frames have been mixed; false when there is no
    /// device. For tests that render audio through SDL's disk driver.
    bool waitUntilMixed(std::uint64_t frames);

private:
    Mix_Chunk* chunk(const std::string& file);
    bool startMusic(const std::string& file, bool loop);
    static void postMix(void* self, std::uint8_t* stream, int bytes);

    bool m_device = false;
    MusicState m_state = MusicState::Stopped;
    Mix_Music* m_music = nullptr;
    std::vector<unsigned char> m_musicBytes;     // SDL_mixer streams from it while it plays
    std::map<std::string, Mix_Chunk*> m_chunks;  // nullptr: could not be loaded (reported once)

    // The audio thread's, while the device is open.
    std::unique_ptr<PeakLimiter> m_limiter;
    int m_channels = 2;
    mutable std::mutex m_mixMutex;
    std::condition_variable m_mixed;
    MixReport m_report;
};

/// Plays nothing, for headless runs, but reads each music file and checks that it is one (an
/// MP3, Ogg or WAV stream by its header), so the music state says what a device would play:
/// Stopped, with one warning, for music that is missing or not music.
class SilentAudio : public Audio {
public:
    void playMusic(const std::string& file, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic() override { m_state = MusicState::Stopped; }
    MusicState musicState() const override { return m_state; }
    int playEffect(const std::string&, bool, float, float, float) override { return 0; }
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}

private:
    MusicState m_state = MusicState::Stopped;
};

}  // namespace rs
