// The desktop host of the game: a portrait window (or a headless run), the SDL2 backends, the
// frame loop, and scripted runs that drive and observe the game.

#include <SDL.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop/demo.h"
#include "desktop/hint.h"
#include "desktop/options.h"
#include "desktop/script.h"
#include "desktop/solve_cli.h"
#include "desktop/state_json.h"
#include "desktop/window_mapping.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/file_settings.h"
#include "engine/log.h"
#include "engine/sdl/sdl_audio.h"
#include "engine/sdl/sdl_fonts.h"
#include "engine/sdl/sdl_images.h"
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

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr const char* kTag = "desktop";
constexpr std::size_t kMaxScriptBytes = 64u << 20;

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

/// The folder of the program itself, with a trailing slash; empty when unknown.
std::string programFolder() {
    char* base = SDL_GetBasePath();
    if (base == nullptr) return {};
    std::string dir = base;
    SDL_free(base);
    return dir;
}

/// --assets, else the assets installed beside the program, else the source tree's.
std::string findAssets(const Options& o, std::string& tried) {
    if (!o.assets.empty()) {
        tried = o.assets;
        return o.assets;
    }
    const std::string here = programFolder();
    if (!here.empty()) {
        const std::string installed = here + ROWSHIFT_INSTALLED_ASSETS;
        if (isDirectory(installed)) return std::filesystem::path(installed).lexically_normal();
        tried = installed;
    }
    const std::string source = ROWSHIFT_ASSET_DIR;
    if (!source.empty()) {
        tried = tried.empty() ? source : tried + "\" or \"" + source;
        return source;
    }
    return here + ROWSHIFT_INSTALLED_ASSETS;
}

/// Where the commands of a script come from: a file, parsed whole before the run starts (so a
/// mistake stops it before anything runs), or standard input, read as the run goes.
class ScriptSource {
public:
    bool open(const std::string& name, std::string& error) {
        m_name = name == "-" ? "standard input" : name;
        if (name == "-") {
            m_stdin = true;
            return true;
        }
        const std::string problem = scriptFileProblem(name);
        std::ifstream in;
        if (problem.empty()) in.open(name, std::ios::binary);
        if (!in.is_open()) {
            error = "cannot read script \"" + name + "\"" +
                    (problem.empty() ? "" : " (" + problem + ")");
            return false;
        }
        std::string text;
        char buffer[65536];
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
            text.append(buffer, static_cast<std::size_t>(in.gcount()));
            if (text.size() > kMaxScriptBytes) {
                error = "script \"" + name + "\" is larger than 64 MiB";
                return false;
            }
        }
        ScriptError e;
        if (!parseScript(text, m_commands, e)) {
            error = "script " + m_name + " line " + std::to_string(e.line) + ": " + e.message;
            m_failed = true;
            return false;
        }
        return true;
    }

    enum class Next { Command, End, Error };
    Next next(ScriptCommand& out, std::string& error) {
        if (!m_stdin) {
            if (m_index >= m_commands.size()) return Next::End;
            out = m_commands[m_index++];
            return Next::Command;
        }
        std::string line;
        while (std::getline(std::cin, line)) {
            ++m_line;
            std::string message;
            switch (parseScriptLine(line, out, message)) {
                case LineResult::Command:
                    out.line = m_line;
                    return Next::Command;
                case LineResult::Blank:
                    continue;
                case LineResult::Error:
                    error = "script " + m_name + " line " + std::to_string(m_line) + ": " + message;
                    return Next::Error;
            }
        }
        return Next::End;
    }

    bool failedToParse() const { return m_failed; }

private:
    std::string m_name;
    bool m_stdin = false;
    bool m_failed = false;
    std::vector<ScriptCommand> m_commands;
    std::size_t m_index = 0;
    int m_line = 0;
};

class Program {
public:
    explicit Program(Options o, bool demo = false) : m_o(std::move(o)) {
        if (demo) m_demo = std::make_unique<Demo>();
    }
    ~Program() { teardown(); }

    int run() {
        setLogLevel(m_o.logLevel);
        std::string error;
        if (!m_o.script.empty() && !m_script.open(m_o.script, error)) {
            std::fprintf(stderr, "rowshift: %s\n", error.c_str());
            return m_script.failedToParse() ? kExitUsage : kExitFailure;
        }
        std::string tried;
        const std::string assets = findAssets(m_o, tried);
        if (!isDirectory(assets)) {
            std::fprintf(stderr,
                         "rowshift: the asset folder \"%s\" does not exist (use --assets DIR)\n",
                         tried.empty() ? assets.c_str() : tried.c_str());
            return kExitFailure;
        }
        setAssetRoot(assets);

        if (!startSdl()) return kExitFailure;

        rowshift_native_entry(nullptr);
        game::RowshiftApp* app = game::app();
        if (app == nullptr) {
            std::fprintf(stderr, "rowshift: the game made no application object\n");
            return kExitFailure;
        }
        app->configureSurface();
        if (!m_o.headless && !openWindow()) return kExitFailure;
        if (!installBackends()) return kExitFailure;
        RS_LOGI(kTag, "assets \"%s\", settings \"%s\", %dx%d pixels, drawing: %s", assets.c_str(),
                m_settingsPath.c_str(), m_o.width, m_o.height, m_renderer->backendName().c_str());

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

private:
    bool startSdl() {
        if (m_o.headless) {
            // Nothing of SDL's video or audio: no display and no device are needed.
            if (SDL_Init(0) != 0) {
                std::fprintf(stderr, "rowshift: SDL does not start: %s\n", SDL_GetError());
                return false;
            }
            m_sdl = true;
            return true;
        }
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        bool started = false;
        std::string why;
#ifdef __linux__
        // Without a display server SDL's probes print their own complaints before failing.
        const bool noServer = std::getenv("DISPLAY") == nullptr &&
                              std::getenv("WAYLAND_DISPLAY") == nullptr &&
                              std::getenv("SDL_VIDEODRIVER") == nullptr;
        if (noServer) why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
#else
        const bool noServer = false;
#endif
        if (!noServer) {
            started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
            m_sdl = started;
            const char* driver = started ? SDL_GetCurrentVideoDriver() : nullptr;
            const std::string name = driver != nullptr ? driver : "";
            if (!started) {
                why = SDL_GetError();
            } else if (name == "dummy" || name == "offscreen" || SDL_GetNumVideoDisplays() < 1) {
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

    bool openWindow() {
        float zoom = m_o.zoom;
        if (zoom <= 0) {
            SDL_Rect usable{0, 0, m_o.width, m_o.height};
            if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
                SDL_GetDisplayBounds(0, &usable);
            }
            zoom = fitZoom(Size{float(m_o.width), float(m_o.height)},
                           Size{float(usable.w), float(usable.h)});
        }
        const int w = std::max(1, static_cast<int>(static_cast<float>(m_o.width) * zoom + 0.5f));
        const int h = std::max(1, static_cast<int>(static_cast<float>(m_o.height) * zoom + 0.5f));
        // The GL surface the game asked for.
        const SurfaceAttributes a = View::surfaceAttributes();
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.redBits);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.greenBits);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blueBits);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alphaBits);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depthBits);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencilBits);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, a.multisamplingCount > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, a.multisamplingCount);
        const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        m_window = SDL_CreateWindow("Rowshift", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                    h, flags | SDL_WINDOW_OPENGL);
        m_accelerated = m_window != nullptr;
        if (m_window == nullptr) {
            RS_LOGW(kTag, "no GL window with the surface asked for (%s): drawing in software",
                    SDL_GetError());
            SDL_GL_ResetAttributes();
            m_window = SDL_CreateWindow("Rowshift", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        w, h, flags);
        }
        if (m_window == nullptr) {
            std::fprintf(stderr, "rowshift: cannot open a window: %s\n", SDL_GetError());
            return false;
        }
        return true;
    }

    bool installBackends() {
        auto images = std::make_unique<SdlImageCache>();
        auto fonts = std::make_unique<SdlFontCache>();
        std::unique_ptr<SdlRenderer> renderer =
            m_window != nullptr
                ? SdlRenderer::createForWindow(m_window, m_o.width, m_o.height, m_accelerated,
                                               *images, *fonts)
                : SdlRenderer::createOffscreen(m_o.width, m_o.height, *images, *fonts);
        if (renderer == nullptr) {
            std::fprintf(stderr, "rowshift: cannot draw (see the log above)\n");
            return false;
        }
        std::unique_ptr<Settings> settings = openSettings();
        if (settings == nullptr) return false;
        m_renderer = renderer.get();
        auto audio =
            std::make_unique<RecordingAudio>(m_o.headless ? nullptr : std::make_unique<SdlAudio>());
        m_audio = audio.get();

        Backends b;
        b.renderer = std::move(renderer);
        b.images = std::move(images);
        b.fonts = std::move(fonts);
        b.audio = std::move(audio);
        b.settings = std::move(settings);
        Director& d = Director::get();
        d.reset(std::move(b));
        m_backendsInstalled = true;
        d.setView(std::make_unique<View>("Rowshift", m_o.width, m_o.height));
        return true;
    }

    std::unique_ptr<Settings> openSettings() {
        if (m_demo != nullptr) {
            // A demo's solve is not the player's: nothing it does may reach the stored values.
            m_settingsPath = "(memory: demo)";
            return std::make_unique<MemorySettings>();
        }
        std::string folder = m_o.dataDir;
        if (folder.empty()) {
            char* pref = SDL_GetPrefPath("", "rowshift");
            if (pref == nullptr) {
                RS_LOGW(kTag, "no per-user data folder (%s): settings are not kept",
                        SDL_GetError());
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

    // --- the frame loop --------------------------------------------------------------------------

    int loop(game::RowshiftApp& app) {
        m_last = SDL_GetPerformanceCounter();
        std::int64_t pending = 0;  // frames left of the current `frames` command
        for (;;) {
            if (m_window != nullptr && !pollEvents(app)) return kExitOk;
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

    void frame() {
        Director& d = Director::get();
        const float interval = d.animationInterval();
        float dt = interval;
        if (m_window != nullptr) {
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

    bool execute(game::RowshiftApp& app, const ScriptCommand& c) {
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
                const std::string line = stateJson(m_frame, m_audio);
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

    bool screenshot(const std::string& path) {
        // Before the first frame there is nothing drawn yet: draw the scene as it stands.
        if (m_renderer->framesDrawn() == 0) Director::get().render();
        if (!m_renderer->saveScreenshot(path)) {
            std::fprintf(stderr, "rowshift: cannot write the screenshot \"%s\"\n", path.c_str());
            return false;
        }
        RS_LOGI(kTag, "screenshot \"%s\" at frame %llu", path.c_str(),
                static_cast<unsigned long long>(m_frame));
        return true;
    }

    // --- window events ---------------------------------------------------------------------------

    Vec2 toSurface(float x, float y) const {
        int pw = 0;
        int ph = 0;
        int ww = 0;
        int wh = 0;
        SDL_GetWindowSize(m_window, &ww, &wh);
        SDL_GetWindowSizeInPixels(m_window, &pw, &ph);
        return windowToSurface(Vec2{x, y}, Size{float(ww), float(wh)}, Size{float(pw), float(ph)},
                               Size{float(m_o.width), float(m_o.height)});
    }

    int fingerId(SDL_FingerID finger, bool add) {
        const auto it = m_fingers.find(finger);
        if (it != m_fingers.end()) return it->second;
        if (!add) return -1;
        int id = 1;  // 0 is the mouse
        for (;; ++id) {
            bool taken = false;
            for (const auto& [f, used] : m_fingers) taken = taken || used == id;
            if (!taken) break;
        }
        m_fingers.emplace(finger, id);
        return id;
    }

    void toBackground(game::RowshiftApp& app) {
        if (m_background) return;
        m_background = true;
        RS_LOGD(kTag, "window hidden: to the background");
        app.enterBackground();
        waitForSettings();
    }

    /// What was handed to the settings writer is on disk before the app may be killed.
    static void waitForSettings() {
        if (auto* file = dynamic_cast<FileSettings*>(&Director::get().settings())) {
            file->waitForWrites();
        }
    }

    void toForeground(game::RowshiftApp& app) {
        if (!m_background) return;
        m_background = false;
        RS_LOGD(kTag, "window shown: back to the foreground");
        app.enterForeground();
    }

    /// False when the window was closed.
    bool pollEvents(game::RowshiftApp& app) {
        Director& d = Director::get();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    return false;
                case SDL_APP_WILLENTERBACKGROUND:
                    toBackground(app);
                    break;
                case SDL_APP_DIDENTERFOREGROUND:
                    toForeground(app);
                    break;
                case SDL_WINDOWEVENT:
                    switch (e.window.event) {
                        case SDL_WINDOWEVENT_MINIMIZED:
                        case SDL_WINDOWEVENT_HIDDEN:
                            toBackground(app);
                            break;
                        case SDL_WINDOWEVENT_RESTORED:
                        case SDL_WINDOWEVENT_SHOWN:
                        case SDL_WINDOWEVENT_MAXIMIZED:
                            toForeground(app);
                            break;
                        default:
                            break;
                    }
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) {
                        break;
                    }
                    m_mouseDown = true;
                    d.touchBegan(0, toSurface(float(e.button.x), float(e.button.y)));
                    break;
                case SDL_MOUSEMOTION:
                    if (e.motion.which == SDL_TOUCH_MOUSEID || !m_mouseDown) break;
                    d.touchMoved(0, toSurface(float(e.motion.x), float(e.motion.y)));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                        !m_mouseDown) {
                        break;
                    }
                    m_mouseDown = false;
                    d.touchEnded(0, toSurface(float(e.button.x), float(e.button.y)));
                    break;
                case SDL_FINGERDOWN:
                case SDL_FINGERMOTION:
                case SDL_FINGERUP: {
                    int ww = 0;
                    int wh = 0;
                    SDL_GetWindowSize(m_window, &ww, &wh);
                    const Vec2 at = toSurface(e.tfinger.x * float(ww), e.tfinger.y * float(wh));
                    const int id = fingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
                    if (id < 0) break;
                    if (e.type == SDL_FINGERDOWN) {
                        d.touchBegan(id, at);
                    } else if (e.type == SDL_FINGERMOTION) {
                        d.touchMoved(id, at);
                    } else {
                        d.touchEnded(id, at);
                        m_fingers.erase(e.tfinger.fingerId);
                    }
                    break;
                }
                case SDL_KEYUP:
                    if (e.key.keysym.sym == SDLK_h) showHint();
                    if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE ||
                        e.key.keysym.sym == SDLK_AC_BACK) {
                        d.keyReleased(kKeyBack);
                    }
                    break;
                default:
                    break;
            }
        }
        return true;
    }

    void teardown() {
        if (m_backendsInstalled) {
            // SDL objects go before SDL itself does.
            Director::get().shutdown();
            Director::get().reset(Backends{});
            m_backendsInstalled = false;
            m_renderer = nullptr;
            m_audio = nullptr;
        }
        if (m_window != nullptr) SDL_DestroyWindow(m_window);
        m_window = nullptr;
        if (m_sdl) SDL_Quit();
        m_sdl = false;
    }

    Options m_o;
    std::unique_ptr<Demo> m_demo;
    ScriptSource m_script;
    SDL_Window* m_window = nullptr;
    bool m_accelerated = false;
    bool m_sdl = false;
    bool m_backendsInstalled = false;
    SdlRenderer* m_renderer = nullptr;
    RecordingAudio* m_audio = nullptr;
    std::string m_settingsPath;
    std::uint64_t m_frame = 0;
    Uint64 m_last = 0;
    bool m_background = false;
    bool m_mouseDown = false;
    std::map<SDL_FingerID, int> m_fingers;
};

}  // namespace
}  // namespace rs::desktop

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (const auto code = rs::desktop::runSolveCommand(args, stdout, stderr)) return *code;
    const bool demo = rs::desktop::takeDemoFlag(args);
    rs::desktop::Options options;
    std::string error;
    if (!rs::desktop::parseOptions(args, options, error)) {
        std::fprintf(stderr, "rowshift: %s\nTry 'rowshift --help'.\n", error.c_str());
        return rs::desktop::kExitUsage;
    }
    if (options.help) {
        std::fputs(rs::desktop::usage().c_str(), stdout);
        std::fputs(rs::desktop::solverUsage().c_str(), stdout);
        return rs::desktop::kExitOk;
    }
    rs::desktop::Program program(std::move(options), demo);
    return program.run();
}
