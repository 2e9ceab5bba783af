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
/// Pitch is not supported by SDL2_mixer and is ignored.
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

    bool m_device = false;
    MusicState m_state = MusicState::Stopped;
    Mix_Music* m_music = nullptr;
    std::vector<unsigned char> m_musicBytes;     // SDL_mixer streams from it while it plays
    std::map<std::string, Mix_Chunk*> m_chunks;  // nullptr: could not be loaded (reported once)
};

}  // namespace rs
