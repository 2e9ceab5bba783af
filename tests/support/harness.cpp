/*
 * Runs the engine without a screen or sound, and captures its log for tests. The Harness
 * constructor fills the one global Director with recording and null backends and a view; the input
 * helpers then send it touches and keys, and frames advances it by fixed steps, so results don't
 * depend on the clock. Since the Director and the log sink are global, a later Harness or
 * LogCapture takes over from one still alive.
 */
#include "tests/support/harness.h"

#include <cmath>
#include <memory>

#include "engine/assets.h"

namespace rs::testing {

// --- LogCapture ----------------------------------------------------------------------------------

LogCapture::LogCapture() : m_previous(setLogSink(this)), m_previousLevel(logLevel()) {
    setLogLevel(LogLevel::Debug);
}

LogCapture::~LogCapture() {
    // Puts back what the constructor replaced, so nested captures must end in reverse order.
    setLogSink(m_previous);
    setLogLevel(m_previousLevel);
}

void LogCapture::write(LogLevel level, std::string_view tag, std::string_view message) {
    // The views are copied into strings, so a line outlives the caller's buffers.
    m_lines.push_back(Line{level, std::string(tag), std::string(message)});
}

// Counts lines, not occurrences: a message holding the text twice adds one, and an empty text
// matches every line.
int LogCapture::count(std::string_view text) const {
    int n = 0;
    for (const Line& line : m_lines) {
        if (line.message.find(text) != std::string::npos) ++n;
    }
    return n;
}

int LogCapture::countExact(std::string_view text) const {
    int n = 0;
    for (const Line& line : m_lines) {
        if (line.message == text) ++n;
    }
    return n;
}

// --- Harness -------------------------------------------------------------------------------------

Harness::Harness(HarnessOptions options) {
    auto audio = std::make_unique<RecordingAudio>();
    auto renderer = std::make_unique<NullRenderer>();
    auto images = std::make_unique<PngHeaderImageInfo>(options.assetDir);
    // These raw pointers are taken before ownership moves into the backends below; afterwards they
    // don't own anything and are good only while the backends live.
    m_audio = audio.get();
    m_renderer = renderer.get();
    m_images = images.get();
    std::unique_ptr<Settings> settings;
    if (options.store) {
        settings = options.store();
    } else {
        auto memory = std::make_unique<MemorySettings>();
        for (const auto& [key, value] : options.settings) memory->seed(key, value);
        // Set only on this path: with a store supplied by the options there is no MemorySettings
        // to point at.
        m_settings = memory.get();
        settings = std::move(memory);
    }

    Backends backends;
    backends.renderer = std::move(renderer);
    backends.images = std::move(images);
    backends.fonts = std::make_unique<ApproximateFontMetrics>();
    backends.audio = std::move(audio);
    backends.settings = std::move(settings);
    auto announcer = std::make_unique<RecordingAnnouncer>();
    m_announcer = announcer.get();
    backends.announcer = std::move(announcer);

    setAssetRoot(options.assetDir);
    Director& d = Director::get();
    d.reset(std::move(backends));
    auto view = std::make_unique<View>("Rowshift", options.surfaceWidth, options.surfaceHeight);
    view->setDesignResolution(768.0f, 1024.0f, ResolutionPolicy::FixedHeight);
    d.setView(std::move(view));
    d.setAnimationInterval(1.0f / 60.0f);
}

Harness::Harness(int surfaceWidth, int surfaceHeight)
    : Harness([&] {
          HarnessOptions o;
          o.surfaceWidth = surfaceWidth;
          o.surfaceHeight = surfaceHeight;
          return o;
      }()) {}

Harness::~Harness() {
    Director::get().shutdown();
}

void Harness::frames(int n) {
    Director& d = Director::get();
    for (int i = 0; i < n; ++i) d.step(d.animationInterval());
}

void Harness::seconds(float seconds) {
    const float interval = Director::get().animationInterval();
    // Rounded, not truncated: half a second at 1/60 is 30 frames even if the float division lands
    // just under 30, and 0.005 seconds gives none.
    frames(static_cast<int>(std::lround(seconds / interval)));
}

// Touch helpers take surface pixels; swipe and tap convert from scene points first.
void Harness::down(float x, float y, int id) {
    Director::get().touchBegan(id, {x, y});
}

void Harness::move(float x, float y, int id) {
    Director::get().touchMoved(id, {x, y});
}

void Harness::up(float x, float y, int id) {
    Director::get().touchEnded(id, {x, y});
}

void Harness::cancel(float x, float y, int id) {
    Director::get().touchCancelled(id, {x, y});
}

void Harness::key(int code) {
    Director::get().keyReleased(code);
}

Vec2 Harness::pixelOf(Vec2 scenePoint) const {
    // The inverse of View::viewToDesign.
    const View* view = Director::get().view();
    if (view == nullptr) return scenePoint;
    const Affine toSurface = view->designToSurface();
    const Vec2 surface = toSurface.apply(scenePoint);
    // Touch y runs opposite to surface y: on a frame 1024 high, surface y 100 becomes 924.
    return Vec2{surface.x, view->frameSize().height - surface.y};
}

void Harness::swipe(Vec2 from, Vec2 to, int id) {
    const Vec2 a = pixelOf(from);
    const Vec2 b = pixelOf(to);
    down(a.x, a.y, id);
    move(b.x, b.y, id);
    // One step runs while the finger is still down, so per-frame code sees the drag before the
    // release.
    frames(1);
    up(b.x, b.y, id);
}

void Harness::tap(Vec2 scenePoint, int id) {
    const Vec2 p = pixelOf(scenePoint);
    down(p.x, p.y, id);
    frames(1);
    up(p.x, p.y, id);
}

}  // namespace rs::testing
