#pragma once

#include "engine/audio.h"

namespace rs::web {

/// Music and effects through the page's Web Audio player (page.js, `RowshiftAudio`): the page
/// decodes each sound once with the browser's own decoder, from the asset bytes it loaded. Music
/// whose file did not load or decode is stopped, whatever was asked of it since.
class WebAudio : public Audio {
public:
    void playMusic(const std::string& file, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic() override;
    MusicState musicState() const override;
    int playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;

private:
    MusicState m_state = MusicState::Stopped;
    int m_nextEffect = 1;
};

}  // namespace rs::web
