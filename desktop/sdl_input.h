#pragma once

#include <SDL.h>

#include <map>

#include "engine/geometry.h"
#include "game/keys/key_names.h"

namespace rs::desktop {

/// What the window's events become: touches in surface pixels (origin top left), the back key,
/// the hint key, the desktop's own keys (full screen, the frame-rate figure), the window moved
/// or resized, and the application leaving or returning to the foreground.
class InputTarget {
public:
    virtual ~InputTarget() = default;
    virtual void touchBegan(int id, Vec2 at) = 0;
    virtual void touchMoved(int id, Vec2 at) = 0;
    virtual void touchEnded(int id, Vec2 at) = 0;
    virtual void keyReleased(int code) = 0;
    virtual void hintAsked() = 0;
    /// A key of keyboard play (the arrows, Enter, Space, Tab, Home, letters, "?").
    virtual void keyPressed(const game::keys::Press& /*press*/) {}
    virtual void toggleFullScreen() = 0;
    virtual void toggleFrameRate() = 0;
    virtual void windowPlaced() = 0;
    virtual void toBackground() = 0;
    virtual void toForeground() = 0;
};

/// Sets the SDL hints the window's input relies on, before SDL starts its video: fingers and
/// the mouse stay apart (SDL makes neither from the other), and a press that gives the window
/// the focus is delivered, which SDL's X11 layer would drop: a game's first touch is a touch.
void setInputHints();

/// Turns SDL's events for a window showing a surface of `surface` pixels into calls on a
/// target. The left mouse button is touch 0; each finger down gets the lowest free id from 1,
/// kept until that finger lifts. Escape, Backspace and the back key are the game's back key;
/// H asks for a hint; the keys of keyboard play are pressed on their way down (the arrows
/// again while held); F11 and Alt+Enter toggle full screen; F3 toggles the frame-rate figure.
class SdlInput {
public:
    SdlInput(SDL_Window* window, Size surface, InputTarget& target);

    /// False when the event asks to quit.
    bool handle(const SDL_Event& e);
    /// Handles every pending event; false when the window was closed.
    bool poll();

private:
    Vec2 toSurface(float x, float y) const;
    int fingerId(SDL_FingerID finger, bool add);

    SDL_Window* m_window;
    Size m_surface;
    InputTarget& m_target;
    bool m_mouseDown = false;
    std::map<SDL_FingerID, int> m_fingers;
};

}  // namespace rs::desktop
