#include "desktop/backends.h"

#include <cstdio>
#include <filesystem>

#include "desktop/folders.h"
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

DesktopBackends::~DesktopBackends() {
    if (!m_installed) return;
    // SDL objects go before SDL itself does.
    Director::get().shutdown();
    Director::get().reset(Backends{});
    m_installed = false;
    m_renderer = nullptr;
    m_audio = nullptr;
}

bool DesktopBackends::install(const Options& o, SDL_Window* window, bool accelerated) {
    auto images = std::make_unique<SdlImageCache>();
    auto fonts = std::make_unique<SdlFontCache>();
    std::unique_ptr<SdlRenderer> renderer =
        window != nullptr
            ? SdlRenderer::createForWindow(window, o.width, o.height, accelerated, *images, *fonts)
            : SdlRenderer::createOffscreen(o.width, o.height, *images, *fonts);
    if (renderer == nullptr) {
        std::fprintf(stderr, "rowshift: cannot draw (see the log above)\n");
        return false;
    }
    std::unique_ptr<Settings> settings = openSettings(o);
    if (settings == nullptr) return false;
    m_renderer = renderer.get();
    auto audio =
        std::make_unique<RecordingAudio>(o.headless ? nullptr : std::make_unique<SdlAudio>());
    m_audio = audio.get();

    Backends b;
    b.renderer = std::move(renderer);
    b.images = std::move(images);
    b.fonts = std::move(fonts);
    b.audio = std::move(audio);
    b.settings = std::move(settings);
    Director& d = Director::get();
    d.reset(std::move(b));
    m_installed = true;
    d.setView(std::make_unique<View>("Rowshift", o.width, o.height));
    return true;
}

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
        SDL_free(pref);
    } else {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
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

void waitForSettings() {
    if (auto* file = dynamic_cast<FileSettings*>(&Director::get().settings())) {
        file->waitForWrites();
    }
}

}  // namespace rs::desktop
