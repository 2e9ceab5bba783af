/*
 * Carries one run of the game from start to exit status. run() sets things up in order of need
 * (script, assets, SDL, the app, the window, the backends), launches the game and hands over to
 * loop(), which takes input and then advances one frame() at a time. Script commands come in
 * through execute() and window events through the InputTarget overrides; both end at the same
 * Director and the same keyboard object. The flags for quitting and for being in the background,
 * and the remembered window place, are shared between these paths. A failure before the loop
 * returns at once, without the saving done at the end.
 */
#include "desktop/program.h"

#include <cstdio>
#include <string>

#include "desktop/folders.h"
#include "desktop/window_place.h"
#include "engine/assets.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/sdl/sdl_renderer.h"
#include "game/app/app.h"
#include "game/host/ad_call_jni.h"
#include "game/host/view_factor.h"
#include "shell/frame_clock.h"
#include "shell/start.h"
#include "shell/state_json.h"

#ifndef ROWSHIFT_ASSET_DIR
#define ROWSHIFT_ASSET_DIR ""
#endif
#ifndef ROWSHIFT_INSTALLED_ASSETS
#define ROWSHIFT_INSTALLED_ASSETS "../share/rowshift/assets"
#endif

namespace rs::desktop {
namespace {
constexpr const char* kTag = "desktop";
/// The frame-rate figure is set in the game's own font.
constexpr const char* kFigureFont = "Perfectly Together.otf";
}  // namespace

// The argument has been moved from when the body runs, so the body has to ask m_o. m_demo stays
// null without --demo, and frame() tests for that.
Program::Program(Options o, std::istream& scriptInput) : m_o(std::move(o)), m_script(scriptInput) {
    if (m_o.demo) m_demo = std::make_unique<Demo>();
}

Program::~Program() = default;

int Program::run() {
    // Comes first so that the level already holds for messages from the steps below.
    setLogLevel(m_o.logLevel);
    std::string error;
    // Opened before SDL starts, so a bad script fails without a window appearing. A malformed
    // script counts as bad usage (status 2), one that cannot be opened as a failure (status 1).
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

    game::RowshiftApp* app = shell::makeApp(error);
    if (app == nullptr) {
        std::fprintf(stderr, "rowshift: %s\n", error.c_str());
        return kExitFailure;
    }
    m_app = app;
    // A headless run skips all of this: m_input stays null and m_placeFile empty, which loop() and
    // saveWindowPlace() check for.
    if (!m_o.headless) {
        std::optional<WindowPlace> place;
        const std::string folder = dataFolder();
        if (!folder.empty()) {
            m_placeFile = windowPlaceFile(folder);
            const KeptPlace kept = readWindowPlace(m_placeFile);
            if (!kept.replaceable) {
                RS_LOGW(kTag, "the window's place is not kept in \"%s\": %s", m_placeFile.c_str(),
                        kept.why.c_str());
                // An empty name tells saveWindowPlace() to leave the file alone, so a file that
                // must not be replaced is not overwritten at the end.
                m_placeFile.clear();
            } else if (!kept.why.empty()) {
                RS_LOGI(kTag, "the window's last place in \"%s\" is not used: %s",
                        m_placeFile.c_str(), kept.why.c_str());
            }
            place = kept.place;
            m_keptPlace = kept.place;
        }
        const bool gles = m_o.renderer == Options::Renderer::Gl;
        if (!m_sdl.openWindow(m_o.width, m_o.height, m_o.zoom, gles, place)) return kExitFailure;
        m_windowed = m_sdl.windowedPlace();
        // InputTarget is a private base, so the conversion is only allowed inside this class.
        // Passing *this to make_unique would attempt it outside and not compile.
        InputTarget& input = *this;
        m_input = std::make_unique<SdlInput>(m_sdl.window(),
                                             Size{float(m_o.width), float(m_o.height)}, input);
    }
    Backends backends;
    // Needs the window opened above. What it makes is collected in backends, which is then moved
    // into the launch and not used here again.
    if (!m_backends.make(m_o, m_sdl.window(), m_sdl.accelerated(), backends)) return kExitFailure;
    RS_LOGI(kTag, "assets \"%s\", settings \"%s\", %dx%d pixels, drawing: %s", assets.c_str(),
            m_backends.settingsPath().c_str(), m_o.width, m_o.height,
            m_backends.drawingName().c_str());

    if (!shell::launch(*app, std::move(backends), m_o.width, m_o.height, error)) {
        std::fprintf(stderr, "rowshift: %s\n", error.c_str());
        return kExitFailure;
    }
    int code = loop(*app);
    // Taken only after a run that ended well; a picture that cannot be written turns status 0 into
    // 1. The steps below still run then, as they do after a script error.
    if (code == kExitOk && !m_o.screenshot.empty() && !screenshot(m_o.screenshot)) {
        code = kExitFailure;
    }
    // Done while the window is still open, because its present place is asked for.
    saveWindowPlace();
    // Quitting keeps what was stored, whatever the screens did.
    Director::get().settings().flush();
    waitForSettings();
    return code;
}

// Each turn takes window input, then script commands until one asks for frames, then draws one
// frame. With "down 10 20", "frames 2", "up 10 20", the touch begins, two turns draw a frame each,
// and only then is the "up" read. Commands between two frame counts therefore all act before the
// same next frame.
int Program::loop(game::RowshiftApp& app) {
    // Starts the clock here, so the first frame does not count the time spent loading.
    m_last = SDL_GetPerformanceCounter();
    std::int64_t pending = 0;  // frames left of the current `frames` command
    for (;;) {
        // Polled in scripted runs with a window too; a false answer ends either kind with status
        // 0.
        if (m_input != nullptr && !m_input->poll()) return kExitOk;
        if (m_quit) return kExitOk;
        if (!m_o.script.empty()) {
            // "frames 0" leaves pending at 0, so the next command is read without drawing
            // anything.
            while (pending == 0) {
                ScriptCommand c;
                std::string error;
                switch (m_script.next(c, error)) {
                    case ScriptSource::Next::End:
                        return kExitOk;
                    case ScriptSource::Next::Error:
                        std::fprintf(stderr, "rowshift: %s\n", error.c_str());
                        // A script can also fail midway; what ran before the bad line has already
                        // taken effect.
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
            // m_frame counts finished frames, so --frames 3 draws at 0, 1 and 2 and stops here at
            // 3. Without a script or a count, the run lasts until input ends it.
            return kExitOk;
        }
        frame();
    }
}

void Program::frame() {
    Director& d = Director::get();
    // Without a window both times keep this fixed interval, so a headless run does not depend on
    // the machine's speed.
    const float interval = d.animationInterval();
    float dt = interval;
    double elapsed = interval;
    Uint64 start = 0;
    if (m_sdl.window() != nullptr) {
        // Pace the window to the frame interval: vsync may already have done it, and where
        // there is none this caps the frame rate.
        const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
        elapsed = static_cast<double>(SDL_GetPerformanceCounter() - m_last) / freq;
        if (elapsed < interval) {
            // The cast drops the fraction: at 1/60 s a frame with 10 ms gone, 6.67 ms remain and
            // the delay asks for 6. The time is measured again afterwards because a delay can last
            // longer than asked.
            SDL_Delay(static_cast<Uint32>((interval - elapsed) * 1000.0));
            elapsed = static_cast<double>(SDL_GetPerformanceCounter() - m_last) / freq;
        }
        // One reading serves twice: the next frame measures its whole length from it, and the work
        // time below starts from it, so the waiting is not counted as work.
        m_last = start = SDL_GetPerformanceCounter();
        // A script replays exactly; a person plays in real time.
        if (m_o.script.empty()) dt = shell::frameSeconds(elapsed);
    }
    // The demo and the keyboard get their turn before the step, so that what they do can count in
    // this same frame.
    if (m_demo != nullptr) m_demo->beforeFrame();
    m_keys.beforeFrame();
    // A hint solved on the worker is shown on the loop, never waited for.
    if (m_hint != nullptr) m_hint->poll();
    d.step(dt);
    // Raised after the step, so state lines and screenshot messages give the number of frames
    // completed.
    ++m_frame;
    if (m_sdl.window() != nullptr) {
        const double work = static_cast<double>(SDL_GetPerformanceCounter() - start) /
                            static_cast<double>(SDL_GetPerformanceFrequency());
        m_stats.add(elapsed, work);
        if (m_stats.reportDue()) RS_LOGD(kTag, "%s", m_stats.report().c_str());
        // The change is asked for first, so the call is made even while the figure is hidden.
        // toggleFrameRate() puts up the current figure itself when it is switched on.
        if (m_stats.takeFigureChanged() && m_showFrameRate) {
            m_backends.setOverlayText(kFigureFont, m_stats.figure());
        }
    }
}

// Carries out one command between frames. Only a failed screenshot returns false, which ends the
// run with status 1.
bool Program::execute(game::RowshiftApp& app, const ScriptCommand& c) {
    Director& d = Director::get();
    using K = ScriptCommand::Kind;
    switch (c.kind) {
        case K::Down:
            // A press tells the keyboard play that a pointer is in use, as the window's
            // touchBegan() does; moves and releases do not.
            m_keys.pointerUsed();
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
            // Goes straight to the Director, past Program::keyReleased(), so a scripted back key
            // does not quit the program.
            d.keyReleased(c.code);
            break;
        case K::Press:
            // The command's path field holds the key's name here. A name that parses to nothing
            // presses nothing, and the script goes on.
            if (const auto press = game::keys::parsePress(c.path)) m_keys.press(*press);
            break;
        case K::Background:
            // Sets the flag that toBackground() tests, so a window hidden afterwards does not send
            // the game to the background a second time.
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
            // Flushed at once, so a program reading the output through a pipe gets the answer
            // before the script goes on.
            std::fflush(stdout);
            break;
        }
        case K::State: {
            const std::string line = shell::stateJson(m_frame, m_backends.audio());
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
            break;
        }
        // loop() handles these two before calling execute(); they are listed so that the switch
        // covers them.
        case K::Frames:
        case K::Quit:
            break;
    }
    return true;
}

bool Program::screenshot(const std::string& path) {
    // Before the first frame there is nothing drawn yet, and a window's frames may go straight
    // to the screen: then the scene is drawn as it stands, to be captured.
    m_backends.prepareScreenshot();
    if (!m_backends.saveScreenshot(path)) {
        std::fprintf(stderr, "rowshift: cannot write the screenshot \"%s\"\n", path.c_str());
        return false;
    }
    RS_LOGI(kTag, "screenshot \"%s\" at frame %llu", path.c_str(),
            static_cast<unsigned long long>(m_frame));
    return true;
}

void Program::touchBegan(int id, Vec2 at) {
    m_keys.pointerUsed();
    Director::get().touchBegan(id, at);
}

void Program::touchMoved(int id, Vec2 at) {
    Director::get().touchMoved(id, at);
}

void Program::touchEnded(int id, Vec2 at) {
    Director::get().touchEnded(id, at);
}

void Program::keyReleased(int code) {
    // The game has to see the key first, because the call looked for below is its answer to it.
    Director::get().keyReleased(code);
    if (code != kKeyBack || !m_o.script.empty()) return;
    // The program is the host in a window: the title screen's back key asks it to leave, as
    // the back key on a phone's first screen leaves the application. (A scripted run keeps the
    // record of the call for its state lines and stays.)
    for (const std::string& call : AdCall_Jni::takeCalls()) {
        if (call == "BackButtonClicked") m_quit = true;
    }
    if (m_quit) RS_LOGI(kTag, "back key on the title screen: quitting");
}

// Starts a solve and returns; frame() polls the worker for the result. Asking again during a solve
// only leaves a log line.
void Program::hintAsked() {
    if (m_hint == nullptr) m_hint = std::make_unique<HintWorker>();
    switch (m_hint->ask()) {
        case HintWorker::Asked::Started:
            RS_LOGI(kTag, "hint: solving");
            break;
        case HintWorker::Asked::Busy:
            RS_LOGD(kTag, "hint: still solving");
            break;
        case HintWorker::Asked::NoGame:
            RS_LOGD(kTag, "hint: no game being played");
            break;
        case HintWorker::Asked::Solved:
        case HintWorker::Asked::Shown:
            break;
    }
}

void Program::keyPressed(const game::keys::Press& press) {
    m_keys.press(press);
}

// Reached through the callback given to m_keys. A worker's answer would arrive at a frame that
// depends on the machine's speed, so a script solves on the spot to replay the same way.
void Program::keyHint() {
    if (!m_o.script.empty()) {
        showHint();
    } else {
        hintAsked();
    }
}

void Program::toggleFullScreen() {
    // Keep the window's place from before, to come back to and to remember.
    if (const auto place = m_sdl.windowedPlace()) m_windowed = place;
    m_sdl.toggleFullScreen();
    // Not every window manager (or none) gives the window back its place afterwards.
    if (m_windowed && !m_sdl.isFullScreen()) m_sdl.place(*m_windowed);
}

void Program::toggleFrameRate() {
    m_showFrameRate = !m_showFrameRate;
    m_backends.setOverlayText(kFigureFont, m_showFrameRate ? m_stats.figure() : "");
}

void Program::windowPlaced() {
    if (const auto place = m_sdl.windowedPlace()) m_windowed = place;
}

// --data-dir wins over SDL's per-user folder. SDL hands over the string it allocated, so it is
// copied and freed with SDL_free. An empty result makes run() keep no window place at all.
std::string Program::dataFolder() const {
    if (!m_o.dataDir.empty()) return m_o.dataDir;
    char* pref = SDL_GetPrefPath("", "rowshift");
    if (pref == nullptr) return {};
    std::string folder = pref;
    SDL_free(pref);
    return folder;
}

void Program::saveWindowPlace() {
    if (m_sdl.window() == nullptr || m_placeFile.empty()) return;
    if (const auto place = m_sdl.windowedPlace()) m_windowed = place;
    // A run that moved nothing leaves the file as it was.
    if (!m_windowed || m_windowed == m_keptPlace) return;
    std::string why;
    if (!writeWindowPlace(m_placeFile, *m_windowed, &why)) {
        RS_LOGW(kTag, "cannot keep the window's place in \"%s\" (%s)", m_placeFile.c_str(),
                why.c_str());
    }
}

void Program::toBackground() {
    // Repeated hide events reach the game once, until toForeground() clears the flag; the two
    // calls therefore alternate here. m_app is set before the input that leads here is made.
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
