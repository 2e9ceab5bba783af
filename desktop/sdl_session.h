#pragma once

#include <SDL.h>

#include <optional>
#include <vector>

#include "desktop/window_place.h"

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
    /// screen, or the remembered `place` when it is still on a screen): a GL window with the
    /// surface the game asked for, else a plain one, with the program's icon; with `gles` a
    /// window for an OpenGL ES 3 context or none. False with the reason on standard error.
    bool openWindow(int width, int height, float zoom, bool gles = false,
                    const std::optional<WindowPlace>& place = std::nullopt);

    /// Where the window is now, while it is an ordinary window (not full screen, maximised or
    /// minimised); nullopt otherwise.
    std::optional<WindowPlace> windowedPlace() const;
    /// Between full screen (the desktop's size) and the window it was.
    void toggleFullScreen();
    bool isFullScreen() const;
    /// Moves and sizes the window.
    void place(const WindowPlace& p);
    /// The screens' areas now.
    static std::vector<ScreenArea> screens();

    SDL_Window* window() const { return m_window; }
    /// The window was made for GL drawing.
    bool accelerated() const { return m_accelerated; }

private:
    bool m_started = false;
    SDL_Window* m_window = nullptr;
    bool m_accelerated = false;
};

}  // namespace rs::desktop
