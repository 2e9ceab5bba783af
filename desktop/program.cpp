#include "desktop/program.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "desktop/folders.h"
#include "desktop/hint.h"
#include "desktop/state_json.h"
#include "engine/assets.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/sdl/sdl_renderer.h"
#include "game/app/app.h"
#include "game/host/view_factor.h"

#ifndef ROWSHIFT_ASSET_DIR
#define ROWSHIFT_ASSET_DIR ""
#endif
#ifndef ROWSHIFT_INSTALLED_ASSETS
#define ROWSHIFT_INSTALLED_ASSETS "../share/rowshift/assets"
#endif

namespace rs::desktop {
namespace {
constexpr const char* kTag = "desktop";
}  // namespace

Program::Program(Options o, std::istream& scriptInput) : m_o(std::move(o)), m_script(scriptInput) {
    if (m_o.demo) m_demo = std::make_unique<Demo>();
}

Program::~Program() = default;

int Program::run() {
    setLogLevel(m_o.logLevel);
    std::string error;
    if (!m_o.script.empty() && !m_script.open(m_o.script, error)) {
        std::fprintf(stderr, "rowshift: %s\n", error.c_str());
        return m_script.failedToParse() ? kExitUsage : kExitFailure;
    }
    std::string tried;
    const std::string assets =
        findAssets(m_o.assets, ROWSHIFT_INSTALLED_ASSETS, ROWSHIFT_ASSET_DIR, tried);
    if (!isDirectory(assets)) {
        std::fprintf(stderr,
                     "rowshift: the asset folder \"%s\" does not exist (use --assets DIR)\n",
                     tried.empty() ? assets.c_str() : tried.c_str());
        return kExitFailure;
    }
    setAssetRoot(assets);

    if (!m_sdl.start(m_o.headless)) return kExitFailure;

    rowshift_native_entry(nullptr);
    game::RowshiftApp* app = game::app();
    if (app == nullptr) {
        std::fprintf(stderr, "rowshift: the game made no application object\n");
        return kExitFailure;
    }
    m_app = app;
    app->configureSurface();
    if (!m_o.headless) {
        if (!m_sdl.openWindow(m_o.width, m_o.height, m_o.zoom)) return kExitFailure;
        InputTarget& input = *this;
        m_input = std::make_unique<SdlInput>(m_sdl.window(),
                                             Size{float(m_o.width), float(m_o.height)}, input);
    }
    if (!m_backends.install(m_o, m_sdl.window(), m_sdl.accelerated())) return kExitFailure;
    RS_LOGI(kTag, "assets \"%s\", settings \"%s\", %dx%d pixels, drawing: %s", assets.c_str(),
            m_backends.settingsPath().c_str(), m_o.width, m_o.height,
            m_backends.renderer().backendName().c_str());

    if (!app->launch()) {
        std::fprintf(stderr, "rowshift: the game did not start (see the log above)\n");
        return kExitFailure;
    }
    int code = loop(*app);
    if (code == kExitOk && !m_o.screenshot.empty() && !screenshot(m_o.screenshot)) {
        code = kExitFailure;
    }
    // Quitting keeps what was stored, whatever the screens did.
    Director::get().settings().flush();
    waitForSettings();
    return code;
}

int Program::loop(game::RowshiftApp& app) {
    m_last = SDL_GetPerformanceCounter();
    std::int64_t pending = 0;  // frames left of the current `frames` command
    for (;;) {
        if (m_input != nullptr && !m_input->poll()) return kExitOk;
        if (!m_o.script.empty()) {
            while (pending == 0) {
                ScriptCommand c;
                std::string error;
                switch (m_script.next(c, error)) {
                    case ScriptSource::Next::End:
                        return kExitOk;
                    case ScriptSource::Next::Error:
                        std::fprintf(stderr, "rowshift: %s\n", error.c_str());
                        return kExitUsage;
                    case ScriptSource::Next::Command:
                        break;
                }
                if (c.kind == ScriptCommand::Kind::Frames) {
                    pending = c.frames;
                    continue;
                }
                if (c.kind == ScriptCommand::Kind::Quit) return kExitOk;
                if (!execute(app, c)) return kExitFailure;
            }
            --pending;
        } else if (m_o.frames >= 0 && m_frame >= static_cast<std::uint64_t>(m_o.frames)) {
            return kExitOk;
        }
        frame();
    }
}

void Program::frame() {
    Director& d = Director::get();
    const float interval = d.animationInterval();
    float dt = interval;
    if (m_sdl.window() != nullptr) {
        // Pace the window to the frame interval (vsync may already have done it).
        const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
        double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - m_last) / freq;
        if (elapsed < interval) {
            SDL_Delay(static_cast<Uint32>((interval - elapsed) * 1000.0));
            elapsed = static_cast<double>(SDL_GetPerformanceCounter() - m_last) / freq;
        }
        m_last = SDL_GetPerformanceCounter();
        // A script replays exactly; a person plays in real time (a stall counts as 0.25 s).
        if (m_o.script.empty()) dt = static_cast<float>(std::min(elapsed, 0.25));
    }
    if (m_demo != nullptr) m_demo->beforeFrame();
    d.step(dt);
    ++m_frame;
}

bool Program::execute(game::RowshiftApp& app, const ScriptCommand& c) {
    Director& d = Director::get();
    using K = ScriptCommand::Kind;
    switch (c.kind) {
        case K::Down:
            d.touchBegan(c.id, Vec2{c.x, c.y});
            break;
        case K::Move:
            d.touchMoved(c.id, Vec2{c.x, c.y});
            break;
        case K::Up:
            d.touchEnded(c.id, Vec2{c.x, c.y});
            break;
        case K::Cancel:
            d.touchCancelled(c.id, Vec2{c.x, c.y});
            break;
        case K::Key:
            d.keyReleased(c.code);
            break;
        case K::Background:
            m_background = true;
            app.enterBackground();
            waitForSettings();
            break;
        case K::Foreground:
            m_background = false;
            app.enterForeground();
            break;
        case K::ScaleView:
            game::scaleView(c.value);
            break;
        case K::Screenshot:
            return screenshot(c.path);
        case K::Hint: {
            const std::string line = hintLine();
            std::fprintf(stdout, "%s\n", line.c_str());
            std::fflush(stdout);
            break;
        }
        case K::State: {
            const std::string line = stateJson(m_frame, m_backends.audio());
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
            break;
        }
        case K::Frames:
        case K::Quit:
            break;
    }
    return true;
}

bool Program::screenshot(const std::string& path) {
    SdlRenderer& renderer = m_backends.renderer();
    // Before the first frame there is nothing drawn yet: draw the scene as it stands.
    if (renderer.framesDrawn() == 0) Director::get().render();
    if (!renderer.saveScreenshot(path)) {
        std::fprintf(stderr, "rowshift: cannot write the screenshot \"%s\"\n", path.c_str());
        return false;
    }
    RS_LOGI(kTag, "screenshot \"%s\" at frame %llu", path.c_str(),
            static_cast<unsigned long long>(m_frame));
    return true;
}

void Program::touchBegan(int id, Vec2 at) {
    Director::get().touchBegan(id, at);
}

void Program::touchMoved(int id, Vec2 at) {
    Director::get().touchMoved(id, at);
}

void Program::touchEnded(int id, Vec2 at) {
    Director::get().touchEnded(id, at);
}

void Program::keyReleased(int code) {
    Director::get().keyReleased(code);
}

void Program::hintAsked() {
    showHint();
}

void Program::toBackground() {
    if (m_background) return;
    m_background = true;
    RS_LOGD(kTag, "window hidden: to the background");
    m_app->enterBackground();
    waitForSettings();
}

void Program::toForeground() {
    if (!m_background) return;
    m_background = false;
    RS_LOGD(kTag, "window shown: back to the foreground");
    m_app->enterForeground();
}

}  // namespace rs::desktop
