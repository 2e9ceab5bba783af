#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "desktop/options.h"

namespace rs {
struct Backends;
class RecordingAudio;
class SdlRenderer;
class Settings;
}  // namespace rs

namespace rs::desktop {

class GlDrawing;

/// The director's SDL2 backends (drawing into `window`, or off screen without one; pictures;
/// text; sound, only recorded when headless) and its settings store, made for the run (the
/// shell installs them) and taken out of the director again, before SDL goes, when this goes.
class DesktopBackends {
public:
    DesktopBackends();
    ~DesktopBackends();
    DesktopBackends(const DesktopBackends&) = delete;
    DesktopBackends& operator=(const DesktopBackends&) = delete;

    /// Makes them into `out`. False with the reason on standard error (or in the log). With
    /// `--renderer gl` the drawing is engine/gl's, fed by the same picture and font caches.
    bool make(const Options& o, SDL_Window* window, bool accelerated, Backends& out);

    /// Who draws, for the log.
    std::string drawingName() const;
    int framesDrawn() const;
    /// Draws the scene as it stands when the last frame cannot be captured: before the first
    /// frame, or when the window's frames go straight to the screen.
    void prepareScreenshot();
    /// Writes the last frame as a PNG. False (logged) when it cannot.
    bool saveScreenshot(const std::string& path);
    /// A line over the window's picture, in `font`; empty: none. Only SDL's drawing shows it.
    void setOverlayText(const std::string& font, const std::string& text);
    RecordingAudio* audio() const { return m_audio; }
    /// Where the settings are kept, or how they are kept when not in a file.
    const std::string& settingsPath() const { return m_settingsPath; }

private:
    std::unique_ptr<Settings> openSettings(const Options& o);

    bool m_installed = false;
    SdlRenderer* m_renderer = nullptr;
    std::unique_ptr<GlDrawing> m_gl;  // its context goes after the renderer drawing on it
    RecordingAudio* m_audio = nullptr;
    std::string m_settingsPath;
};

/// What was handed to the settings writer is on disk before the app may be killed.
void waitForSettings();

}  // namespace rs::desktop
