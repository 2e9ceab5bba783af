/*
 * Starts and stops SDL and owns the program's window. start() brings up either bare SDL for a
 * headless run or video and events, and says on stderr why no window can be had. openWindow()
 * settles size and position from a remembered place or from a zoom, then tries a GL window and may
 * fall back to a plain one. windowedPlace() reads the place back in the form openWindow() takes,
 * so that it can be restored. start() without headless has to succeed first, as the window calls
 * need SDL's video.
 */
#include "desktop/sdl_session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "desktop/gl_drawing.h"
#include "desktop/sdl_input.h"
#include "desktop/window_icon.h"
#include "desktop/window_mapping.h"
#include "engine/director.h"
#include "engine/log.h"

namespace rs::desktop {
namespace {
constexpr const char* kTag = "desktop";

/// Whether a new window's position is taken as that of its frame. An X11 window manager puts
/// the frame's corner where the window asks to be (NorthWest gravity); elsewhere SDL places the
/// drawing area.
bool placedByFrame() {
    // SDL gives null when no video driver is running, and building a std::string from null is
    // undefined, so the pointer is tested first.
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::string(driver) == "x11";
}
}  // namespace

// The window goes before SDL_Quit() shuts down the video system it belongs to. m_started is true
// only after a successful SDL_Init(), so a session that never started quits nothing.
SdlSession::~SdlSession() {
    if (m_window != nullptr) SDL_DestroyWindow(m_window);
    m_window = nullptr;
    if (m_started) SDL_Quit();
    m_started = false;
}

bool SdlSession::start(bool headless) {
    if (headless) {
        // Nothing of SDL's video or audio: no display and no device are needed.
        if (SDL_Init(0) != 0) {
            std::fprintf(stderr, "rowshift: SDL does not start: %s\n", SDL_GetError());
            return false;
        }
        m_started = true;
        return true;
    }
    setInputHints();
    bool started = false;
    std::string why;
#ifdef __linux__
    // Without a display server SDL's probes print their own complaints before failing.
    const bool noServer = std::getenv("DISPLAY") == nullptr &&
                          std::getenv("WAYLAND_DISPLAY") == nullptr &&
                          std::getenv("SDL_VIDEODRIVER") == nullptr;
    // Reached with true only when all three variables are unset; SDL_VIDEODRIVER alone is enough
    // to let SDL try.
    if (noServer) why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
#else
    const bool noServer = false;
#endif
    if (!noServer) {
        started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
        // Recorded apart from `started`, which may turn false below although SDL is running. The
        // destructor still has to shut it down then.
        m_started = started;
        const char* driver = started ? SDL_GetCurrentVideoDriver() : nullptr;
        const std::string name = driver != nullptr ? driver : "";
        if (!started) {
            why = SDL_GetError();
        } else if (name == "dummy" || name == "offscreen" || SDL_GetNumVideoDisplays() < 1) {
            // These drivers start without error yet show nothing on a screen, so a successful
            // SDL_Init() is not proof of a display.
            why = "video driver \"" + name + "\"";
            started = false;
        }
    }
    if (!started) {
        std::fprintf(stderr,
                     "rowshift: no display to open a window on (%s); run without one with "
                     "--headless, for example: rowshift --headless --frames 120 "
                     "--screenshot out.png\n",
                     why.c_str());
        return false;
    }
    return true;
}

std::vector<ScreenArea> SdlSession::screens() {
    std::vector<ScreenArea> out;
    const int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        SDL_Rect r;
        // A display whose bounds cannot be read is left out. If the count itself fails it is
        // negative, the loop does not run and the list is empty.
        if (SDL_GetDisplayBounds(i, &r) == 0) out.push_back({r.x, r.y, r.w, r.h});
    }
    return out;
}

bool SdlSession::openWindow(int width, int height, float zoom, bool gles,
                            const std::optional<WindowPlace>& place) {
    // The place the player left the window at, unless the command line asks for a zoom or the
    // place is no longer on any screen.
    std::optional<WindowPlace> at;
    // A zoom of zero or less means none was asked for; a positive one overrides the remembered
    // place.
    if (place && zoom <= 0) {
        if (placeIsOnScreen(*place, screens())) {
            at = place;
        } else {
            RS_LOGI(kTag, "the window's last place (%d, %d) is on no screen now: not used",
                    place->x, place->y);
        }
    }
    if (zoom <= 0) {
        // Starts as the surface's own size, for the case that neither call below fills it. Usable
        // bounds, which leave out such things as a task bar, are preferred to the full ones.
        SDL_Rect usable{0, 0, width, height};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
        zoom = fitZoom(Size{float(width), float(height)}, Size{float(usable.w), float(usable.h)});
    }
    // Adding 0.5 before the cast rounds to the nearest pixel: 405 at zoom 0.5 is 202.5 and becomes
    // 203. The lower bound of 1 keeps a tiny zoom from asking for an empty window.
    const int w =
        at ? at->width : std::max(1, static_cast<int>(static_cast<float>(width) * zoom + 0.5f));
    const int h =
        at ? at->height : std::max(1, static_cast<int>(static_cast<float>(height) * zoom + 0.5f));
    // Where it was closed, the frame allowed for: reopened there, it stays there.
    const bool byFrame = placedByFrame();
    const int x = !at ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : byFrame ? at->frameX() : at->x;
    const int y = !at ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : byFrame ? at->frameY() : at->y;
    // The GL surface the game asked for.
    const SurfaceAttributes a = View::surfaceAttributes();
    // SDL reads these attributes when it creates a GL window, so they have to be set before
    // SDL_CreateWindow().
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, a.multisamplingCount > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, a.multisamplingCount);
    if (gles) requestGlesWindows();
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    m_window = SDL_CreateWindow("Rowshift", x, y, w, h, flags | SDL_WINDOW_OPENGL);
    // Taken from the GL attempt alone, so it stays false when the plain window below is opened
    // instead.
    m_accelerated = m_window != nullptr;
    // With `gles` there is no fall back to software: failing to get a GL window ends the call
    // here.
    if (m_window == nullptr && gles) {
        std::fprintf(stderr, "rowshift: cannot draw with OpenGL ES 3: no GL window (%s)\n",
                     SDL_GetError());
        return false;
    }
    if (m_window == nullptr) {
        RS_LOGW(kTag, "no GL window with the surface asked for (%s): drawing in software",
                SDL_GetError());
        // Clears the GL requests before the second attempt, which keeps the size and position but
        // leaves out SDL_WINDOW_OPENGL.
        SDL_GL_ResetAttributes();
        m_window = SDL_CreateWindow("Rowshift", x, y, w, h, flags);
    }
    if (m_window == nullptr) {
        std::fprintf(stderr, "rowshift: cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    setWindowIcon(m_window);
    return true;
}

std::optional<WindowPlace> SdlSession::windowedPlace() const {
    if (m_window == nullptr) return std::nullopt;
    const Uint32 flags = SDL_GetWindowFlags(m_window);
    // In these states the size and position are not those of the ordinary window, so nothing is
    // returned rather than a place that would be wrong to restore.
    if ((flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED |
                  SDL_WINDOW_MINIMIZED)) != 0) {
        return std::nullopt;
    }
    WindowPlace p;
    SDL_GetWindowPosition(m_window, &p.x, &p.y);
    SDL_GetWindowSize(m_window, &p.width, &p.height);
    // Unknown (no window manager, or one that does not say) is no frame.
    int top = 0;
    int left = 0;
    // SDL accepts null for the sides not wanted; only the left and top borders separate the
    // frame's corner from the drawing area's. On failure the borders keep their defaults.
    if (SDL_GetWindowBordersSize(m_window, &top, &left, nullptr, nullptr) == 0) {
        p.borderLeft = std::max(0, left);
        p.borderTop = std::max(0, top);
    }
    return p;
}

bool SdlSession::isFullScreen() const {
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains this bit, so the test holds for both kinds of full
    // screen.
    return m_window != nullptr && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlSession::place(const WindowPlace& p) {
    if (m_window == nullptr) return;
    SDL_SetWindowSize(m_window, p.width, p.height);
    SDL_SetWindowPosition(m_window, p.x, p.y);
}

void SdlSession::toggleFullScreen() {
    if (m_window == nullptr) return;
    // The state before the switch, which is why the messages below say "off" when it is true.
    const bool full = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0;
    // Zero returns to a window. The desktop kind of full screen covers the display without
    // changing its video mode.
    if (SDL_SetWindowFullscreen(m_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        RS_LOGW(kTag, "cannot switch full screen %s: %s", full ? "off" : "on", SDL_GetError());
        return;
    }
    RS_LOGD(kTag, "full screen %s", full ? "off" : "on");
}

}  // namespace rs::desktop
