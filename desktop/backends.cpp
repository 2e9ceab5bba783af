/*
 * Builds the renderer, picture and font caches, sound and settings the director runs on, and takes
 * them out of it at the end of the run. make() hands ownership to the caller's Backends, while
 * this object keeps plain pointers to the SDL renderer and the audio, or holds the GlDrawing
 * itself. The naming, counting and screenshot methods ask m_gl first and m_renderer otherwise, so
 * they follow whichever drawing make() chose.
 */
#include "desktop/backends.h"

#include <cstdio>
#include <filesystem>

#include "desktop/folders.h"
#include "desktop/gl_drawing.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/file_settings.h"
#include "engine/log.h"
#include "engine/sdl/sdl_audio.h"
#include "engine/sdl/sdl_fonts.h"
#include "engine/sdl/sdl_images.h"
#include "engine/sdl/sdl_renderer.h"

namespace rs::desktop {
namespace {
constexpr const char* kTag = "desktop";
}  // namespace

DesktopBackends::DesktopBackends() = default;

DesktopBackends::~DesktopBackends() {
    if (!m_installed) return;
    // SDL objects go before SDL itself does.
    Director::get().shutdown();
    // Empty backends replace the ones m_renderer and m_audio point into, so both pointers are
    // cleared right after, and m_gl goes last.
    Director::get().reset(Backends{});
    m_installed = false;
    m_renderer = nullptr;
    m_audio = nullptr;
    m_gl.reset();
}

std::string DesktopBackends::drawingName() const {
    if (m_gl != nullptr) return "OpenGL ES (" + m_gl->renderer().backendName() + ")";
    return m_renderer != nullptr ? m_renderer->backendName() : "none";
}

int DesktopBackends::framesDrawn() const {
    if (m_gl != nullptr) return m_gl->renderer().framesDrawn();
    return m_renderer != nullptr ? m_renderer->framesDrawn() : 0;
}

// With GL drawing m_renderer is null, which counts as capturable, so only a frame count of 0 leads
// to a render here.
void DesktopBackends::prepareScreenshot() {
    // m_renderer is SDL's drawing; engine/gl's keeps every frame in its frame buffer.
    const bool capturable = m_renderer == nullptr || m_renderer->lastFrameCapturable();
    if (framesDrawn() > 0 && capturable) return;
    // The request has to come before render(), as it applies to the next frame drawn.
    if (m_renderer != nullptr) m_renderer->captureNextFrame();
    Director::get().render();
}

void DesktopBackends::setOverlayText(const std::string& font, const std::string& text) {
    if (m_renderer != nullptr) m_renderer->setOverlayText(font, text);
}

bool DesktopBackends::saveScreenshot(const std::string& path) {
    if (m_gl != nullptr) return m_gl->saveScreenshot(path);
    return m_renderer != nullptr && m_renderer->saveScreenshot(path);
}

// The caches are made first because either renderer is given references to them. Moving the
// unique_ptrs into `out` later leaves the cache objects where they are, so those references stay
// valid. `out` is filled only once everything has succeeded; a false return leaves it untouched.
bool DesktopBackends::make(const Options& o, SDL_Window* window, bool accelerated, Backends& out) {
    auto images = std::make_unique<SdlImageCache>();
    auto fonts = std::make_unique<SdlFontCache>();
    std::unique_ptr<Renderer> renderer;
    if (o.renderer == Options::Renderer::Gl) {
        std::string error;
        m_gl = GlDrawing::create(window, o.width, o.height, *images, *fonts, error);
        if (m_gl == nullptr) {
            // No quiet fall-back: whoever asked for GL drawing wants to know.
            std::fprintf(stderr, "rowshift: cannot draw with OpenGL ES 3: %s\n", error.c_str());
            return false;
        }
        renderer = m_gl->takeRenderer();
    } else {
        std::unique_ptr<SdlRenderer> sdl =
            window != nullptr ? SdlRenderer::createForWindow(window, o.width, o.height, accelerated,
                                                             *images, *fonts)
                              : SdlRenderer::createOffscreen(o.width, o.height, *images, *fonts);
        if (sdl == nullptr) {
            std::fprintf(stderr, "rowshift: cannot draw (see the log above)\n");
            return false;
        }
        // Taken before the move, which leaves `sdl` empty.
        m_renderer = sdl.get();
        renderer = std::move(sdl);
    }
    std::unique_ptr<Settings> settings = openSettings(o);
    if (settings == nullptr) return false;
    // The explicit unique_ptr<Audio> gives both branches of the conditional a common type; without
    // it the two pointer types would not convert to each other.
    auto audio = std::make_unique<RecordingAudio>(
        o.headless ? std::unique_ptr<Audio>(std::make_unique<SilentAudio>())
                   : std::make_unique<SdlAudio>());
    m_audio = audio.get();

    out.renderer = std::move(renderer);
    out.images = std::move(images);
    out.fonts = std::move(fonts);
    out.audio = std::move(audio);
    out.settings = std::move(settings);
    m_installed = true;
    return true;
}

// Null, which makes make() fail, comes back only when a folder named in the options cannot be
// made. Without a per-user folder the run goes on with settings in memory.
std::unique_ptr<Settings> DesktopBackends::openSettings(const Options& o) {
    if (o.demo) {
        // A demo's solve is not the player's: nothing it does may reach the stored values.
        m_settingsPath = "(memory: demo)";
        return std::make_unique<MemorySettings>();
    }
    std::string folder = o.dataDir;
    if (folder.empty()) {
        char* pref = SDL_GetPrefPath("", "rowshift");
        if (pref == nullptr) {
            RS_LOGW(kTag, "no per-user data folder (%s): settings are not kept", SDL_GetError());
            m_settingsPath = "(memory)";
            return std::make_unique<MemorySettings>();
        }
        folder = pref;
        // The string from SDL belongs to the caller, so it is freed once copied into `folder`.
        SDL_free(pref);
    } else {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        // What counts is whether the folder is there afterwards: create_directories also returns
        // false for one that already existed.
        if (!isDirectory(folder)) {
            std::fprintf(stderr, "rowshift: cannot make the data folder \"%s\"%s%s\n",
                         folder.c_str(), ec ? ": " : "", ec ? ec.message().c_str() : "");
            return nullptr;
        }
    }
    auto settings = FileSettings::inFolder(folder);
    // A save's two syncs can outlast a frame on slow flash: they run on the store's thread.
    settings->writeInBackground();
    m_settingsPath = settings->path();
    return settings;
}

// With settings held in memory the cast gives null and there is nothing to wait for.
void waitForSettings() {
    if (auto* file = dynamic_cast<FileSettings*>(&Director::get().settings())) {
        file->waitForWrites();
    }
}

}  // namespace rs::desktop
