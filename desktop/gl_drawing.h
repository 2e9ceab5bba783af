#pragma once

#include <memory>
#include <string>

#include "engine/gl/gl_renderer.h"
#include "engine/sdl/sdl_pixel_sources.h"

struct SDL_Window;

namespace rs {
class SdlFontCache;
class SdlImageCache;
}  // namespace rs

namespace rs::desktop {

/// An OpenGL ES 3 context with no display and no window: EGL's surfaceless platform. It is
/// current on the thread that made it for as long as it lives.
class HeadlessGlContext {
public:
    /// nullptr, with the reason in `error`, when there is no such context on this machine.
    static std::unique_ptr<HeadlessGlContext> create(std::string& error);
    ~HeadlessGlContext();
    HeadlessGlContext(const HeadlessGlContext&) = delete;
    HeadlessGlContext& operator=(const HeadlessGlContext&) = delete;

private:
    HeadlessGlContext() = default;
    void* m_display = nullptr;
    void* m_context = nullptr;
};

/// The game drawn through engine/gl on the desktop: the context (SDL's OpenGL ES 3 context in
/// a window, else a headless one), a frame buffer of the surface's size that screenshots read,
/// and pictures and text from SDL2_image and SDL2_ttf.
class GlDrawing {
public:
    /// `window` nullptr: headless. nullptr, with the reason in `error`, when no OpenGL ES 3
    /// context can be made or the renderer cannot run on it.
    static std::unique_ptr<GlDrawing> create(SDL_Window* window, int width, int height,
                                             SdlImageCache& images, SdlFontCache& fonts,
                                             std::string& error);
    /// The renderer must be gone before this is.
    ~GlDrawing();
    GlDrawing(const GlDrawing&) = delete;
    GlDrawing& operator=(const GlDrawing&) = delete;

    /// The renderer, to hand to the director (once).
    std::unique_ptr<GlRenderer> takeRenderer() { return std::move(m_owned); }
    GlRenderer& renderer() { return *m_renderer; }
    /// Writes the last frame as a PNG. False (logged) when it cannot.
    bool saveScreenshot(const std::string& path);

private:
    GlDrawing(SdlImageCache& images, SdlFontCache& fonts) : m_pictures(images), m_text(fonts) {}
    void present();

    SdlPictureSource m_pictures;
    SdlTextSource m_text;
    std::unique_ptr<HeadlessGlContext> m_headless;
    SDL_Window* m_window = nullptr;  // not owned
    void* m_windowContext = nullptr;
    std::unique_ptr<GlFramebuffer> m_frame;
    std::unique_ptr<GlRenderer> m_owned;
    GlRenderer* m_renderer = nullptr;
    RgbaImage m_shot;
};

/// Asks SDL for an OpenGL ES 3.0 context in the windows made from now on.
void requestGlesWindows();

}  // namespace rs::desktop
