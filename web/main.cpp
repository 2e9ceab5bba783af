// The browser host of the game: the page (page.js) loads the assets, sizes the canvas and then
// drives everything through the functions below: the frame loop (real time from
// requestAnimationFrame, or fixed 1/60 s steps that a test advances), touches, keys, the page's
// visibility and the host's squeeze.

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/gl/gl_renderer.h"
#include "engine/log.h"
#include "game/app/app.h"
#include "game/host/view_factor.h"
#include "game/keys/keyboard.h"
#include "shell/frame_clock.h"
#include "shell/start.h"
#include "shell/state_json.h"
#include "web/fonts.h"
#include "web/pictures.h"
#include "web/web_announcer.h"
#include "web/web_audio.h"
#include "web/web_log.h"
#include "web/web_settings.h"

namespace rs::web {
namespace {

constexpr const char* kTag = "web";

/// Passes frames on to the GL renderer, or (while `skipping`) walks them without drawing: a
/// test that steps many frames at once needs only the last one drawn, and software WebGL
/// takes tens of milliseconds a frame at a phone's size.
class SteppedRenderer : public Renderer {
public:
    explicit SteppedRenderer(std::unique_ptr<GlRenderer> inner) : m_inner(std::move(inner)) {}
    void beginFrame(Size surface, const Affine& designToSurface) override {
        m_drawing = !skipping;
        if (m_drawing) m_inner->beginFrame(surface, designToSurface);
    }
    void draw(const DrawItem& item) override {
        if (m_drawing) m_inner->draw(item);
    }
    void endFrame() override {
        if (m_drawing) m_inner->endFrame();
    }
    GlRenderer& gl() { return *m_inner; }
    bool skipping = false;

private:
    std::unique_ptr<GlRenderer> m_inner;
    bool m_drawing = false;
};

struct Page {
    ConsoleLogSink log;
    RecordingAudio* audio = nullptr;
    SteppedRenderer* renderer = nullptr;
    StbPictures* pictures = nullptr;
    /// Pictures the page is still fetching, told before the pictures' cache exists.
    std::map<std::string, Size> expected;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    game::RowshiftApp* app = nullptr;
    /// Keyboard play; its presses wait for the frame loop, as on the desktop.
    game::keys::Keyboard keys;
    std::uint64_t frames = 0;
    bool started = false;
    bool background = false;
    /// C++ time of the last frame and the total over all frames, in milliseconds.
    double lastFrameMs = 0;
    double totalFrameMs = 0;
    std::string state;
};

Page& page() {
    static Page p;
    return p;
}

void timedStep(float dt) {
    Page& p = page();
    const auto t0 = std::chrono::steady_clock::now();
    p.keys.beforeFrame();
    Director::get().step(dt);
    const auto t1 = std::chrono::steady_clock::now();
    p.lastFrameMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
    p.totalFrameMs += p.lastFrameMs;
    ++p.frames;
}

/// The WebGL 2 context on the page's canvas, with the surface the game asked for.
bool makeContext(Page& p) {
    const SurfaceAttributes wanted = View::surfaceAttributes();
    EmscriptenWebGLContextAttributes a;
    emscripten_webgl_init_context_attributes(&a);
    a.majorVersion = 2;
    a.minorVersion = 0;
    // The page behind is never meant to show through.
    a.alpha = false;
    a.depth = wanted.depthBits > 0;
    a.stencil = wanted.stencilBits > 0;
    a.antialias = wanted.multisamplingCount > 0;
    a.premultipliedAlpha = true;
    // The frame stays readable after it is shown (saving the picture, screenshots).
    a.preserveDrawingBuffer = true;
    a.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
    a.failIfMajorPerformanceCaveat = false;
    p.context = emscripten_webgl_create_context("#canvas", &a);
    if (p.context <= 0) {
        RS_LOGE(kTag, "no WebGL 2 context on the canvas (%d)", static_cast<int>(p.context));
        return false;
    }
    emscripten_webgl_make_context_current(p.context);
    return true;
}

}  // namespace
}  // namespace rs::web

using rs::web::page;

extern "C" {

/// Starts the game on a surface of `width` x `height` pixels, with the assets already under
/// /assets. False when it could not start (the reason is logged).
EMSCRIPTEN_KEEPALIVE int rowshift_start(int width, int height, int debugLog) {
    using namespace rs;
    web::Page& p = page();
    if (p.started) return 1;
    setLogSink(&p.log);
    setLogLevel(debugLog != 0 ? LogLevel::Debug : LogLevel::Info);
    setAssetRoot("/assets");

    std::string error;
    p.app = shell::makeApp(error);
    if (p.app == nullptr) {
        RS_LOGE(web::kTag, "%s", error.c_str());
        return 0;
    }

    if (!web::makeContext(p)) return 0;
    auto images = std::make_unique<web::StbPictures>();
    for (const auto& [file, size] : p.expected) images->expect(file, size);
    p.expected.clear();
    p.pictures = images.get();
    auto fonts = std::make_unique<web::StbFonts>();
    std::unique_ptr<GlRenderer> renderer = GlRenderer::create(*images, *fonts);
    if (renderer == nullptr) {
        RS_LOGE(web::kTag, "cannot draw on WebGL 2 (see above)");
        return 0;
    }
    renderer->setTarget(0, 0, 0, std::max(1, width), std::max(1, height));
    auto stepped = std::make_unique<web::SteppedRenderer>(std::move(renderer));
    p.renderer = stepped.get();

    auto audio = std::make_unique<RecordingAudio>(std::make_unique<web::WebAudio>());
    p.audio = audio.get();
    Backends b;
    b.renderer = std::move(stepped);
    b.images = std::move(images);
    b.fonts = std::move(fonts);
    b.audio = std::move(audio);
    b.settings = std::make_unique<web::LocalStorageSettings>();
    b.announcer = std::make_unique<web::LiveRegionAnnouncer>();
    RS_LOGI(web::kTag, "%dx%d pixels, drawing: %s", width, height,
            p.renderer->gl().backendName().c_str());
    if (!shell::launch(*p.app, std::move(b), std::max(1, width), std::max(1, height), error)) {
        RS_LOGE(web::kTag, "%s", error.c_str());
        return 0;
    }
    p.started = true;
    return 1;
}

/// The page is still fetching picture `file` (under /assets) of `width` x `height` pixels: it is
/// laid out at that size and draws as nothing until rowshift_arrived(file).
EMSCRIPTEN_KEEPALIVE void rowshift_expect(const char* file, int width, int height) {
    rs::web::Page& p = page();
    const rs::Size size{static_cast<float>(width), static_cast<float>(height)};
    if (p.pictures != nullptr) {
        p.pictures->expect(file, size);
    } else {
        p.expected.insert_or_assign(file, size);
    }
}

/// The fetch of `file` is over: its file is there, or it failed (and the page said so).
EMSCRIPTEN_KEEPALIVE void rowshift_arrived(const char* file) {
    rs::web::Page& p = page();
    p.expected.erase(file);
    if (p.pictures != nullptr) p.pictures->arrived(file);
    // A variant looked for before it came must be found now.
    rs::assetFilesChanged();
}

/// One frame of `seconds` of real time.
EMSCRIPTEN_KEEPALIVE void rowshift_frame(double seconds) {
    if (!page().started) return;
    rs::web::timedStep(rs::shell::frameSeconds(seconds));
}

/// `count` frames of exactly the animation interval (the fixed-step mode of the tests); only
/// the last one is drawn.
EMSCRIPTEN_KEEPALIVE void rowshift_steps(int count) {
    rs::web::Page& p = page();
    if (!p.started) return;
    for (int i = 0; i < count; ++i) {
        p.renderer->skipping = i + 1 < count;
        rs::web::timedStep(rs::Director::get().animationInterval());
    }
    p.renderer->skipping = false;
}

/// A touch at surface pixels (origin top left). `phase`: 0 began, 1 moved, 2 ended, 3 cancelled.
EMSCRIPTEN_KEEPALIVE void rowshift_touch(int phase, int id, double x, double y) {
    if (!page().started) return;
    rs::Director& d = rs::Director::get();
    const rs::Vec2 at{static_cast<float>(x), static_cast<float>(y)};
    switch (phase) {
        case 0:
            page().keys.pointerUsed();
            d.touchBegan(id, at);
            break;
        case 1:
            d.touchMoved(id, at);
            break;
        case 2:
            d.touchEnded(id, at);
            break;
        default:
            d.touchCancelled(id, at);
            break;
    }
}

EMSCRIPTEN_KEEPALIVE void rowshift_key(int code) {
    if (page().started) rs::Director::get().keyReleased(code);
}

/// A key of keyboard play by the desktop script's name ("Left", "Shift+Right", "Enter", "L").
/// False for a name that is no key.
EMSCRIPTEN_KEEPALIVE int rowshift_press(const char* name) {
    const auto press = rs::game::keys::parsePress(name != nullptr ? name : "");
    if (!press) return 0;
    if (page().started) page().keys.press(*press);
    return 1;
}

/// The page was hidden (1) or shown again (0).
EMSCRIPTEN_KEEPALIVE void rowshift_visibility(int hidden) {
    rs::web::Page& p = page();
    if (!p.started || (hidden != 0) == p.background) return;
    p.background = hidden != 0;
    RS_LOGD(rs::web::kTag, "page %s",
            p.background ? "hidden: to the background" : "shown: back to the foreground");
    if (p.background) {
        p.app->enterBackground();
    } else {
        p.app->enterForeground();
    }
}

/// The host's request for a free strip of `pixels` at the bottom.
EMSCRIPTEN_KEEPALIVE void rowshift_scale_view(double pixels) {
    rs::game::scaleView(static_cast<float>(pixels));
}

/// The desktop's `state` line as JSON (valid until the next call).
EMSCRIPTEN_KEEPALIVE const char* rowshift_state() {
    rs::web::Page& p = page();
    if (!p.started) return "null";
    p.state = rs::shell::stateJson(p.frames, p.audio);
    return p.state.c_str();
}

EMSCRIPTEN_KEEPALIVE double rowshift_last_frame_ms() {
    return page().lastFrameMs;
}

EMSCRIPTEN_KEEPALIVE double rowshift_total_frame_ms() {
    return page().totalFrameMs;
}

EMSCRIPTEN_KEEPALIVE double rowshift_frame_count() {
    return static_cast<double>(page().frames);
}

}  // extern "C"
