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
// clang-format on

namespace rs::web {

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
