#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/audio.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace rs {

/// Music and sound effects through SDL2_mixer. Without an audio device it logs one warning
/// and stays silent; the music state is still kept, so the game sees the same behaviour.
/// With a device, music that cannot be read or decoded is one warning and the state stays
/// Stopped. Pitch is not supported by SDL2_mixer and is ignored.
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

private:
    Mix_Chunk* chunk(const std::string& file);
    bool startMusic(const std::string& file, bool loop);

    bool m_device = false;
    MusicState m_state = MusicState::Stopped;
    Mix_Music* m_music = nullptr;
    std::vector<unsigned char> m_musicBytes;     // SDL_mixer streams from it while it plays
    std::map<std::string, Mix_Chunk*> m_chunks;  // nullptr: could not be loaded (reported once)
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
