/*
 * Translates SDL events into calls on an InputTarget. poll() drains SDL's queue through handle(),
 * which returns false on a quit request and so ends the drain. Mouse and finger positions both go
 * through toSurface(), so the target sees surface pixels whatever the window's size or pixel
 * density. Two pieces of state span events: whether a left-button press is under way, and which
 * touch id each finger holds. Keys of play go through pressOf() on the way down, while back, hint
 * and frame rate act on release.
 */
#include "desktop/sdl_input.h"

#include <optional>
#include <utility>

#include "desktop/window_mapping.h"
#include "engine/events.h"

namespace rs::desktop {
namespace {

// The key of keyboard play a key going down is, if any. H, Escape and Backspace are not:
// they act on release, as they did before keyboard play.
std::optional<game::keys::Press> pressOf(const SDL_Keysym& k) {
    using Key = game::keys::Press::Key;
    game::keys::Press p;
    p.shift = (k.mod & KMOD_SHIFT) != 0;
    // Return and the keypad's Enter share one Key, so the target cannot tell them apart.
    static constexpr std::pair<SDL_Keycode, Key> kNamed[] = {
        {SDLK_RETURN, Key::Enter}, {SDLK_KP_ENTER, Key::Enter}, {SDLK_SPACE, Key::Space},
        {SDLK_TAB, Key::Tab},      {SDLK_LEFT, Key::Left},      {SDLK_RIGHT, Key::Right},
        {SDLK_UP, Key::Up},        {SDLK_DOWN, Key::Down},      {SDLK_HOME, Key::Home},
        {SDLK_F1, Key::F1},
    };
    for (const auto& [sym, key] : kNamed) {
        if (k.sym == sym) {
            p.key = key;
            return p;
        }
    }
    // "?" is Shift and "/" on most layouts.
    if (k.sym == SDLK_QUESTION || (k.sym == SDLK_SLASH && p.shift)) {
        // Shift is cleared because "?" already implies it. A layout with its own "?" key and one
        // that needs Shift and "/" thus give the same Press.
        p.ch = '?';
        p.shift = false;
        return p;
    }
    // SDL's letter keycodes are consecutive, so SDLK_d, three past SDLK_a, gives 'D'. The letter
    // is a capital with or without Shift, which travels in p.shift. H is left out because its
    // release asks for the hint.
    if (k.sym >= SDLK_a && k.sym <= SDLK_z && k.sym != SDLK_h) {
        p.ch = static_cast<char>('A' + (k.sym - SDLK_a));
        return p;
    }
    if (k.sym >= SDLK_0 && k.sym <= SDLK_9) {
        p.ch = static_cast<char>('0' + (k.sym - SDLK_0));
        return p;
    }
    return std::nullopt;
}

bool isArrow(SDL_Keycode sym) {
    return sym == SDLK_LEFT || sym == SDLK_RIGHT || sym == SDLK_UP || sym == SDLK_DOWN;
}

}  // namespace

void setInputHints() {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
}

// Window and target are borrowed, not owned, and have to outlive this object.
SdlInput::SdlInput(SDL_Window* window, Size surface, InputTarget& target)
    : m_window(window), m_surface(surface), m_target(target) {}

// Both sizes are asked for on each call, since a resize or a move to another display can change
// them. On a high-density display they differ: a window 800 units wide may have 1600 pixels.
Vec2 SdlInput::toSurface(float x, float y) const {
    int pw = 0;
    int ph = 0;
    int ww = 0;
    int wh = 0;
    SDL_GetWindowSize(m_window, &ww, &wh);
    SDL_GetWindowSizeInPixels(m_window, &pw, &ph);
    return windowToSurface(Vec2{x, y}, Size{float(ww), float(wh)}, Size{float(pw), float(ph)},
                           m_surface);
}

int SdlInput::fingerId(SDL_FingerID finger, bool add) {
    const auto it = m_fingers.find(finger);
    if (it != m_fingers.end()) return it->second;
    // Only a finger going down may claim an id; for motion or lift of an unknown finger, -1 tells
    // handle() to drop the event.
    if (!add) return -1;
    int id = 1;  // 0 is the mouse
    // Tries ids upwards until no finger holds one: with 1 and 3 in use, 1 is taken and 2 is
    // returned.
    for (;; ++id) {
        bool taken = false;
        for (const auto& [f, used] : m_fingers) taken = taken || used == id;
        if (!taken) break;
    }
    m_fingers.emplace(finger, id);
    return id;
}

bool SdlInput::poll() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Events behind the quit request stay in SDL's queue.
        if (!handle(e)) return false;
    }
    return true;
}

bool SdlInput::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            return false;
        case SDL_APP_WILLENTERBACKGROUND:
            m_target.toBackground();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            m_target.toForeground();
            break;
        case SDL_WINDOWEVENT:
            // No record is kept of the current state, so two events of one group in a row reach
            // the target as two calls.
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    m_target.toBackground();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    m_target.toForeground();
                    break;
                case SDL_WINDOWEVENT_MOVED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    m_target.windowPlaced();
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Events SDL made from a touch are skipped, or a finger would also count as the mouse.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            m_mouseDown = true;
            m_target.touchBegan(0, toSurface(float(e.button.x), float(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            // Without a left press under way, motion is mere hovering and no touch.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !m_mouseDown) break;
            m_target.touchMoved(0, toSurface(float(e.motion.x), float(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            // A release counts only after a press seen here, so touchEnded(0) always has a
            // touchBegan(0) before it.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                !m_mouseDown) {
                break;
            }
            m_mouseDown = false;
            m_target.touchEnded(0, toSurface(float(e.button.x), float(e.button.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are fractions of the window, outside [0, 1] when off it.
            int ww = 0;
            int wh = 0;
            SDL_GetWindowSize(m_window, &ww, &wh);
            // Scaled to window units first, so that fingers share the mouse's conversion: 0.5
            // across a window 800 wide is 400.
            const Vec2 at = toSurface(e.tfinger.x * float(ww), e.tfinger.y * float(wh));
            const int id = fingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) break;
            if (e.type == SDL_FINGERDOWN) {
                m_target.touchBegan(id, at);
            } else if (e.type == SDL_FINGERMOTION) {
                m_target.touchMoved(id, at);
            } else {
                m_target.touchEnded(id, at);
                // Erased after the target has been told, which frees the number for the next
                // finger.
                m_fingers.erase(e.tfinger.fingerId);
            }
            break;
        }
        case SDL_KEYDOWN: {
            // On the press, as a desktop does; a key held down toggles once.
            if (e.key.repeat != 0 && !isArrow(e.key.keysym.sym)) break;
            const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            // Tested before the modifier filter below, which would swallow Alt+Enter. The break
            // keeps that Enter from also being a key of play.
            if (e.key.keysym.sym == SDLK_F11 ||
                (alt && (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER))) {
                if (e.key.repeat == 0) m_target.toggleFullScreen();
                break;
            }
            // Shift is absent from this mask because it is part of a press, as in Shift+Right.
            if ((e.key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) break;
            if (const auto press = pressOf(e.key.keysym)) m_target.keyPressed(*press);
            break;
        }
        case SDL_KEYUP:
            if (e.key.keysym.sym == SDLK_F3) m_target.toggleFrameRate();
            if (e.key.keysym.sym == SDLK_h) m_target.hintAsked();
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE ||
                e.key.keysym.sym == SDLK_AC_BACK) {
                m_target.keyReleased(kKeyBack);
            }
            break;
        default:
            break;
    }
    return true;
}

}  // namespace rs::desktop
