/*
 * Sets up OpenGL ES 3 drawing, either in an SDL window or with no surface through EGL, and saves
 * frames as PNG. GlDrawing::create() makes a context current first, then the renderer, then the
 * frame buffer the renderer is pointed at. Drawing therefore lands off screen in both modes; with
 * a window, a callback given to the renderer copies the buffer to the window and swaps. Teardown
 * runs the other way, GL objects before their context. Failures in setup come back as nullptr with
 * a text in `error`.
 */
#include "desktop/gl_drawing.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/log.h"

namespace rs::desktop {

namespace {

constexpr const char* kTag = "render";

// Matches whole names in a space-separated list: "EGL_EXT_platform" is not found in
// "EGL_EXT_platform_base", because the next character is '_'. The start-of-list test comes first
// so that p[-1] is never read before the list.
bool hasExtension(const char* list, const char* name) {
    if (list == nullptr) return false;
    const std::size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    }
    return false;
}

// eglGetError() also resets the stored code, so call this straight after the failing call, before
// other EGL calls.
std::string eglError(const char* what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
    return std::string(what) + " failed (EGL error " + code + ")";
}

}  // namespace

std::unique_ptr<HeadlessGlContext> HeadlessGlContext::create(std::string& error) {
    // Client extensions are asked for without a display. An EGL that does not support this query
    // returns null, which hasExtension() treats as an empty list.
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(client, "EGL_EXT_platform_base") ||
        !hasExtension(client, "EGL_MESA_platform_surfaceless")) {
        error = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
        return nullptr;
    }
    const auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getDisplay == nullptr) {
        error = "EGL has no eglGetPlatformDisplayEXT";
        return nullptr;
    }
    EGLDisplay display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (display == EGL_NO_DISPLAY || eglInitialize(display, &major, &minor) != EGL_TRUE) {
        error = eglError("eglInitialize on the surfaceless platform");
        return nullptr;
    }
    // From here the object cleans up: each early return below runs the destructor, which copes
    // with a context not made yet.
    std::unique_ptr<HeadlessGlContext> c(new HeadlessGlContext());
    c->m_display = display;
    if (!hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
        error = "EGL cannot make a context current without a surface";
        return nullptr;
    }
    if (eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE) {
        error = eglError("eglBindAPI(OpenGL ES)");
        return nullptr;
    }
    // No window surface will ever be made: any surface type will do (the default asks for
    // windows, which this platform has none of).
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, 0,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    if (eglChooseConfig(display, configAttributes, &config, 1, &configs) != EGL_TRUE ||
        configs < 1) {
        error = "EGL offers no OpenGL ES 3 configuration";
        return nullptr;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                        EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        error = eglError("eglCreateContext(OpenGL ES 3.0)");
        return nullptr;
    }
    // Stored before it is made current, so that the destructor destroys it if eglMakeCurrent
    // fails.
    c->m_context = context;
    if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) != EGL_TRUE) {
        error = eglError("eglMakeCurrent");
        return nullptr;
    }
    return c;
}

HeadlessGlContext::~HeadlessGlContext() {
    if (m_display == nullptr) return;
    // EGL puts off destroying a context that is still current, so it is released first.
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_context != nullptr) eglDestroyContext(m_display, m_context);
    // The display is the process's own (the same one on every call) and is not terminated:
    // terminating it unloads Mesa's driver with a few of its blocks still held, which leak
    // checkers then report against a library no longer there.
    eglReleaseThread();
}

// SDL reads these attributes when it creates a window and its context, so this must run after
// SDL's video start and before SDL_CreateWindow.
void requestGlesWindows() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
}

std::unique_ptr<GlDrawing> GlDrawing::create(SDL_Window* window, int width, int height,
                                             SdlImageCache& images, SdlFontCache& fonts,
                                             std::string& error) {
    std::unique_ptr<GlDrawing> d(new GlDrawing(images, fonts));
    if (window == nullptr) {
        d->m_headless = HeadlessGlContext::create(error);
        if (d->m_headless == nullptr) return nullptr;
    } else {
        d->m_window = window;
        d->m_windowContext = SDL_GL_CreateContext(window);
        if (d->m_windowContext == nullptr) {
            error = std::string("no OpenGL ES 3 context in the window: ") + SDL_GetError();
            return nullptr;
        }
        SDL_GL_MakeCurrent(window, d->m_windowContext);
        // An interval of 1 asks for swaps in step with the display's refresh.
        SDL_GL_SetSwapInterval(1);
    }
    d->m_owned = GlRenderer::create(d->m_pictures, d->m_text);
    if (d->m_owned == nullptr) {
        error = "the OpenGL ES renderer cannot run on this context (see the log above)";
        return nullptr;
    }
    // This plain pointer stays set after takeRenderer() empties m_owned, so renderer() and
    // saveScreenshot() work only while the new owner keeps the renderer alive.
    d->m_renderer = d->m_owned.get();
    d->m_frame = GlFramebuffer::create(width, height);
    if (d->m_frame == nullptr) {
        error = "no frame buffer of " + std::to_string(width) + "x" + std::to_string(height);
        d->m_owned.reset();
        return nullptr;
    }
    d->m_renderer->setTarget(d->m_frame->id(), 0, 0, width, height);
    // The callback holds a bare pointer: the object stays at its heap address when the unique_ptr
    // moves, but must outlive any use of the callback.
    if (window != nullptr) d->m_renderer->setPresent([raw = d.get()] { raw->present(); });
    return d;
}

GlDrawing::~GlDrawing() {
    // GL objects go while their context is still there.
    m_owned.reset();
    m_frame.reset();
    if (m_windowContext != nullptr) SDL_GL_DeleteContext(m_windowContext);
}

// The drawable size is in pixels and can differ from the window's size on high-density screens.
// Reading it on each call follows resizes; the frame buffer keeps its own size.
void GlDrawing::present() {
    int outW = 0;
    int outH = 0;
    SDL_GL_GetDrawableSize(m_window, &outW, &outH);
    m_frame->showIn(0, outW, outH);
    SDL_GL_SwapWindow(m_window);
}

bool GlDrawing::saveScreenshot(const std::string& path) {
    if (!m_renderer->readPixels(m_shot)) return false;
    // The surface borrows m_shot's pixels without copying, so m_shot must stay unchanged until the
    // surface is freed. Rows are tightly packed at four bytes a pixel: a width of 640 gives a
    // pitch of 2560. RGBA32 names the byte order in memory, whatever the machine's endianness.
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(m_shot.pixels.data(), m_shot.width, m_shot.height, 32,
                                           m_shot.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (s == nullptr) {
        RS_LOGE(kTag, "cannot hold the frame: %s", SDL_GetError());
        return false;
    }
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) RS_LOGE(kTag, "cannot write screenshot \"%s\": %s", path.c_str(), IMG_GetError());
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace rs::desktop
