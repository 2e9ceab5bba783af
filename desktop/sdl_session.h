#pragma once

#include <SDL.h>

namespace rs::desktop {

/// SDL for the program's run, and its window when it has one; both go when this does.
class SdlSession {
public:
    SdlSession() = default;
    ~SdlSession();
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;

    /// Starts SDL: nothing of its video or audio when headless, else video with a display to
    /// show a window on. False with the reason on standard error.
    bool start(bool headless);

    /// Opens the window for a surface of width x height pixels shown at `zoom` (0: fit the
    /// screen): a GL window with the surface the game asked for, else a plain one. False with
    /// the reason on standard error.
    bool openWindow(int width, int height, float zoom);

    SDL_Window* window() const { return m_window; }
    /// The window was made for GL drawing.
    bool accelerated() const { return m_accelerated; }

private:
    bool m_started = false;
    SDL_Window* m_window = nullptr;
    bool m_accelerated = false;
};

}  // namespace rs::desktop
