#include "web/web_audio.h"

#include <emscripten.h>

// clang-format off
// Every call goes to the page's player; a page without one (a test page, say) hears nothing.
EM_JS(void, rs_audio_call, (const char* operation, const char* file, int id, int loop,
                            double pitch, double pan, double gain), {
    const audio = Module["rowshiftAudio"];
    if (!audio) return;
    try {
        audio[UTF8ToString(operation)](file ? UTF8ToString(file) : "", id, loop !== 0, pitch, pan,
                                       gain);
    } catch (e) {
        console.error("E/audio: " + UTF8ToString(operation) + " failed: " + e);
    }
});

// 1 when the page's player has stopped the music of its own accord (its file failed to load or
// to decode), 0 when not, or when there is no player.
EM_JS(int, rs_audio_music_failed, (), {
    const audio = Module["rowshiftAudio"];
    return audio && audio.musicFailed ? 1 : 0;
});
// clang-format on

namespace rs::web {

MusicState WebAudio::musicState() const {
    // A file that could not be played leaves the music stopped, as on the desktop.
    if (m_state != MusicState::Stopped && rs_audio_music_failed() != 0) return MusicState::Stopped;
    return m_state;
}

void WebAudio::playMusic(const std::string& file, bool loop) {
    rs_audio_call("playMusic", file.c_str(), 0, loop ? 1 : 0, 1.0, 0.0, 1.0);
    m_state = MusicState::Playing;
}

void WebAudio::pauseMusic() {
    if (m_state != MusicState::Playing) return;
    rs_audio_call("pauseMusic", nullptr, 0, 0, 1.0, 0.0, 1.0);
    m_state = MusicState::Paused;
}

void WebAudio::resumeMusic() {
    if (m_state != MusicState::Paused) return;
    rs_audio_call("resumeMusic", nullptr, 0, 0, 1.0, 0.0, 1.0);
    m_state = MusicState::Playing;
}

void WebAudio::stopMusic() {
    rs_audio_call("stopMusic", nullptr, 0, 0, 1.0, 0.0, 1.0);
    m_state = MusicState::Stopped;
}

int WebAudio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    const int id = m_nextEffect++;
    rs_audio_call("playEffect", file.c_str(), id, loop ? 1 : 0, pitch, pan, gain);
    return id;
}

void WebAudio::pauseAllEffects() {
    rs_audio_call("pauseEffects", nullptr, 0, 0, 1.0, 0.0, 1.0);
}

void WebAudio::resumeAllEffects() {
    rs_audio_call("resumeEffects", nullptr, 0, 0, 1.0, 0.0, 1.0);
}

}  // namespace rs::web
