#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "desktop/options.h"

namespace rs {
class RecordingAudio;
class SdlRenderer;
class Settings;
}  // namespace rs

namespace rs::desktop {

/// The director's SDL2 backends (drawing into `window`, or off screen without one; pictures;
/// text; sound, only recorded when headless) and its settings store, installed for the run and
/// taken out again, before SDL goes, when this goes.
class DesktopBackends {
public:
    DesktopBackends() = default;
    ~DesktopBackends();
    DesktopBackends(const DesktopBackends&) = delete;
    DesktopBackends& operator=(const DesktopBackends&) = delete;

    /// False with the reason on standard error (or in the log).
    bool install(const Options& o, SDL_Window* window, bool accelerated);

    SdlRenderer& renderer() const { return *m_renderer; }
    RecordingAudio* audio() const { return m_audio; }
    /// Where the settings are kept, or how they are kept when not in a file.
    const std::string& settingsPath() const { return m_settingsPath; }

private:
    std::unique_ptr<Settings> openSettings(const Options& o);

    bool m_installed = false;
    SdlRenderer* m_renderer = nullptr;
    RecordingAudio* m_audio = nullptr;
    std::string m_settingsPath;
};

/// What was handed to the settings writer is on disk before the app may be killed.
void waitForSettings();

}  // namespace rs::desktop
