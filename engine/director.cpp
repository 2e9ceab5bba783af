/*
 * Drives the game frame by frame and owns the scene that runs. A step swaps in the pending scene,
 * updates actions and the scheduler, frees released nodes and then draws through the view's
 * mapping from design to surface. A replacement scene waits in m_pending for the next step, and
 * released nodes wait in m_graveyard, so that code still running inside a node does not lose it
 * midway. Touches are tracked by id in surface pixels before they reach the running scene's
 * listeners.
 */
#include "engine/director.h"

#include <algorithm>
#include <cmath>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/transition.h"

namespace rs {

namespace {

constexpr const char* kTag = "engine";

// One store for the whole process, made on first use and shared by all views.
SurfaceAttributes& surfaceAttributesStore() {
    static SurfaceAttributes attributes;
    return attributes;
}

// Backends not given get headless ones, so the engine never dereferences a missing service.
void fillMissing(Backends& b) {
    if (!b.images) b.images = std::make_unique<PngHeaderImageInfo>(assetRoot());
    if (!b.fonts) b.fonts = std::make_unique<ApproximateFontMetrics>();
    if (!b.audio) b.audio = std::make_unique<RecordingAudio>();
    if (!b.settings) b.settings = std::make_unique<MemorySettings>();
    if (!b.announcer) b.announcer = std::make_unique<LogAnnouncer>();
}

}  // namespace

// --- View ----------------------------------------------------------------------------------------

View::View(std::string title, int widthPixels, int heightPixels)
    : m_title(std::move(title)),
      m_frame{static_cast<float>(widthPixels), static_cast<float>(heightPixels)} {
    recompute();
}

void View::setFrameSize(Size pixels) {
    m_frame = pixels;
    recompute();
}

void View::setDesignResolution(float width, float height, ResolutionPolicy policy) {
    m_requestedDesign = Size{width, height};
    m_policy = policy;
    recompute();
}

void View::recompute() {
    m_offset = Vec2{};
    const float dw = m_requestedDesign.width;
    const float dh = m_requestedDesign.height;
    // Without a usable design or frame size the mapping is one to one, which also keeps the
    // divisions below from meeting a zero.
    if (dw <= 0.0f || dh <= 0.0f || m_frame.width <= 0.0f || m_frame.height <= 0.0f) {
        m_design = m_frame;
        m_scaleX = m_scaleY = 1.0f;
        return;
    }
    float sx = m_frame.width / dw;
    float sy = m_frame.height / dh;
    m_design = m_requestedDesign;
    // For a 768x1024 design on a 1080x1920 frame, sx is 1.40625 and sy 1.875. ShowAll takes
    // 1.40625, so the design is 1440 pixels high with borders of 240; NoBorder takes 1.875, so it
    // is 1440 wide with 180 cropped on each side. FixedHeight keeps 1024 and makes the width 576;
    // FixedWidth keeps 768 and makes the height 1366, rounded up from 1365.33.
    switch (m_policy) {
        case ResolutionPolicy::ExactFit:
            break;
        case ResolutionPolicy::NoBorder:
            sx = sy = std::max(sx, sy);
            break;
        case ResolutionPolicy::ShowAll:
            sx = sy = std::min(sx, sy);
            break;
        case ResolutionPolicy::FixedHeight:
            sx = sy;
            m_design.width = std::ceil(m_frame.width / sx);
            break;
        case ResolutionPolicy::FixedWidth:
            sy = sx;
            m_design.height = std::ceil(m_frame.height / sy);
            break;
    }
    m_scaleX = sx;
    m_scaleY = sy;
    // The design area is centred on the surface (a border for ShowAll, a crop for NoBorder).
    m_offset = Vec2{(m_frame.width - m_design.width * sx) / 2.0f,
                    (m_frame.height - m_design.height * sy) / 2.0f};
    // Rounding up can make the design a fraction larger than the frame (1366 * 1.40625 is
    // 1920.94), and centring would then shift everything by part of a pixel.
    if (m_policy == ResolutionPolicy::FixedHeight || m_policy == ResolutionPolicy::FixedWidth) {
        m_offset = Vec2{};
    }
}

Size View::visibleSize() const {
    // Only NoBorder hides part of the design: 768x1024 on a 1080x1920 frame shows 576x1024 of it,
    // starting at x = 96.
    if (m_policy == ResolutionPolicy::NoBorder && m_requestedDesign.width > 0.0f) {
        return Size{m_frame.width / m_scaleX, m_frame.height / m_scaleY};
    }
    return m_design;
}

Vec2 View::visibleOrigin() const {
    if (m_policy == ResolutionPolicy::NoBorder && m_requestedDesign.width > 0.0f) {
        const Size visible = visibleSize();
        return Vec2{(m_design.width - visible.width) / 2.0f,
                    (m_design.height - visible.height) / 2.0f};
    }
    return Vec2{};
}

// Pixels count down from the top and design units up from the bottom, hence the flip. With ShowAll
// and a 768x1024 design on 1080x1920, pixel (540, 240) gives (384, 1024), the middle of the
// design's top edge. A touch on a border lands outside the design.
Vec2 View::viewToDesign(Vec2 pixels) const {
    return Vec2{(pixels.x - m_offset.x) / m_scaleX,
                (m_frame.height - pixels.y - m_offset.y) / m_scaleY};
}

// Scale and offset only: y still points up here, unlike in the pixels viewToDesign() takes.
Affine View::designToSurface() const {
    Affine t;
    t.a = m_scaleX;
    t.d = m_scaleY;
    t.tx = m_offset.x;
    t.ty = m_offset.y;
    return t;
}

void View::setSurfaceAttributes(const SurfaceAttributes& a) {
    surfaceAttributesStore() = a;
}

SurfaceAttributes View::surfaceAttributes() {
    return surfaceAttributesStore();
}

// --- Director ------------------------------------------------------------------------------------

Director& Director::get() {
    static Director director;
    return director;
}

Director::Director() {
    fillMissing(m_backends);
    m_events.setGate([this] { return inputBlocked(); });
}

Director::~Director() {
    shutdown();
}

// The old scenes are shut down while the old backends still exist, and the gaps in the new set are
// filled before it replaces them, so m_backends holds no null in between.
void Director::reset(Backends backends) {
    shutdown();
    fillMissing(backends);
    m_backends = std::move(backends);
    m_view.reset();
    setShapeClass({});
    m_squeeze = nullptr;
    m_squeezeActionTag.reset();
    m_interval = 1.0f / 60.0f;
    m_animating = true;
    m_justStarted = false;
    m_paused = false;
    m_frames = 0;
}

// The running scene is destroyed here at once, not through release(), so this must not be called
// from that scene's own callbacks.
void Director::shutdown() {
    // Scenes go first, while the scheduler, actions and listeners they unregister from exist.
    m_pending.reset();
    if (m_running) {
        m_running->setRunningRecursive(false);
        m_running.reset();
    }
    // onExit handlers may have asked for another scene.
    m_pending.reset();
    collectGarbage();
    m_scheduler.clear();
    m_actions.clear();
    m_events.clear();
    m_touches.clear();
}

void Director::setView(std::unique_ptr<View> view) {
    m_view = std::move(view);
    // Pictures are read for the surface's shape from here on; a later resize keeps the class,
    // since the pictures already loaded keep their sizes.
    setShapeClass(m_view ? shapeClassFor(m_view->visibleSize()) : std::string_view{});
}

Size Director::visibleSize() const {
    return m_view ? m_view->visibleSize() : Size{};
}

Vec2 Director::visibleOrigin() const {
    return m_view ? m_view->visibleOrigin() : Vec2{};
}

Size Director::windowSize() const {
    return m_view ? m_view->frameSize() : Size{};
}

Vec2 Director::viewToScene(Vec2 pixels) const {
    return m_view ? m_view->viewToDesign(pixels) : pixels;
}

// --- frame loop ----------------------------------------------------------------------------------

void Director::step(float dt) {
    // While stopped, nothing moves on: a pending scene keeps waiting and released nodes stay in
    // memory until the loop starts again.
    if (!m_animating) return;
    if (m_justStarted) {
        // The time the loop stood still is not caught up.
        dt = m_interval;
        m_justStarted = false;
    }
    // Comes before the updates, so a new scene is running for the updates of this same frame.
    applyPendingScene();
    // A pause holds back only actions and scheduled calls; scene changes, freeing and drawing go
    // on.
    if (!m_paused) {
        m_actions.update(dt);
        m_scheduler.update(dt);
    }
    // The update callbacks have returned by now, so nodes they released can be destroyed.
    collectGarbage();
    ++m_frames;
    if (renderer() != nullptr) render();
}

void Director::stopAnimation() {
    m_animating = false;
}

void Director::startAnimation() {
    m_animating = true;
    m_justStarted = true;
}

void Director::pause() {
    m_paused = true;
}

void Director::resume() {
    m_paused = false;
}

void Director::render() {
    Renderer* r = renderer();
    if (r == nullptr) return;
    const Size surface = windowSize();
    r->beginFrame(surface, m_view ? m_view->designToSurface() : Affine::identity());
    if (m_running) m_running->visit(*r, Affine::identity());
    r->endFrame();
}

// --- scenes --------------------------------------------------------------------------------------

void Director::runWithScene(std::unique_ptr<Scene> scene) {
    if (!scene) {
        RS_LOGE(kTag, "runWithScene: no scene");
        return;
    }
    // Only the very first scene starts at once. Later ones go through replaceScene(), whose
    // refusal is logged but not returned to the caller here.
    if (m_running || m_pending) {
        replaceScene(std::move(scene));
        return;
    }
    m_running = std::move(scene);
    m_running->setRunningRecursive(true);
}

// Takes ownership even when it refuses. The first request wins: a second one before the next step
// is turned down and does not overwrite the pending scene.
bool Director::replaceScene(std::unique_ptr<Scene> scene) {
    if (!scene) {
        RS_LOGW(kTag, "replaceScene refused: no scene");
        return false;
    }
    const char* reason = nullptr;
    if (inTransition()) {
        reason = "a transition is running";
    } else if (m_pending) {
        reason = "a scene change is pending";
    } else if (scene->isTransition() &&
               static_cast<Transition*>(scene.get())->incoming() == nullptr) {
        reason = "the transition has no incoming scene";
    }
    if (reason != nullptr) {
        RS_LOGW(kTag, "replaceScene refused: %s", reason);
        // Released at the end of the frame: the caller may be inside one of its callbacks.
        release(std::move(scene));
        return false;
    }
    m_pending = std::move(scene);
    return true;
}

bool Director::inTransition() const {
    return m_running && m_running->isTransition();
}

void Director::applyPendingScene() {
    if (!m_pending) return;
    // Emptied before any handler runs, so that a scene asked for during the change can wait for
    // the next step.
    std::unique_ptr<Scene> next = std::move(m_pending);
    // Touches begun on the old scene must not carry on into the next one.
    m_events.forgetTouches();
    if (next->isTransition()) {
        // The running scene goes on running inside the transition until its end.
        static_cast<Transition*>(next.get())->setOutgoing(std::move(m_running));
        m_running = std::move(next);
        m_running->setRunningRecursive(true);
        return;
    }
    if (m_running) {
        std::unique_ptr<Scene> old = std::move(m_running);
        // The old scene stops before the new one starts, but its memory lasts until the garbage is
        // collected later in the step.
        old->setRunningRecursive(false);
        release(std::move(old));
    }
    m_running = std::move(next);
    m_running->setRunningRecursive(true);
}

void Director::finishTransition(std::unique_ptr<Scene> incoming) {
    if (!inTransition()) {
        RS_LOGE(kTag, "finishTransition: no transition is running");
        if (incoming) release(std::move(incoming));
        return;
    }
    // With m_running empty, inTransition() is false while the handlers below run, so a scene they
    // ask for is not refused on that ground.
    std::unique_ptr<Scene> transition = std::move(m_running);
    if (std::unique_ptr<Scene> outgoing =
            static_cast<Transition*>(transition.get())->takeOutgoing()) {
        outgoing->setRunningRecursive(false);
        release(std::move(outgoing));
    }
    transition->setRunningRecursive(false);
    release(std::move(transition));
    m_events.forgetTouches();
    // No incoming scene leaves nothing running: frames are drawn empty and input is dropped until
    // another scene is run.
    if (!incoming) return;
    // Only the vertical scale is set afresh; the horizontal one stays as the transition left it.
    incoming->setScale(incoming->scaleX(), squeeze());
    m_running = std::move(incoming);
    m_running->setRunningRecursive(true);  // it already runs since the start; a no-op then
}

void Director::release(std::unique_ptr<Node> node) {
    if (node) m_graveyard.push_back(std::move(node));
}

void Director::collectGarbage() {
    // Destructors may release more (a node's children go with it, but handlers may drop others).
    while (!m_graveyard.empty()) {
        // The batch is moved out first because destructors may call release(), which would
        // otherwise add to the vector being destroyed. The loop then takes up what they added.
        std::vector<std::unique_ptr<Node>> dead = std::move(m_graveyard);
        m_graveyard.clear();
        dead.clear();
    }
}

// --- input ---------------------------------------------------------------------------------------

void Director::touchBegan(int id, Vec2 pixels) {
    touch(EventDispatcher::Phase::Began, id, pixels);
}

void Director::touchMoved(int id, Vec2 pixels) {
    touch(EventDispatcher::Phase::Moved, id, pixels);
}

void Director::touchEnded(int id, Vec2 pixels) {
    touch(EventDispatcher::Phase::Ended, id, pixels);
}

void Director::touchCancelled(int id, Vec2 pixels) {
    touch(EventDispatcher::Phase::Cancelled, id, pixels);
}

void Director::touch(EventDispatcher::Phase phase, int id, Vec2 pixels) {
    using Phase = EventDispatcher::Phase;
    // A repeated Began for an id already held does not count as a new touch, so it pushes none
    // out.
    if (phase == Phase::Began && m_touches.find(id) == m_touches.end() &&
        m_touches.size() >= kMaxTouches) {
        const auto oldest = std::min_element(
            m_touches.begin(), m_touches.end(),
            [](const auto& a, const auto& b) { return a.second.arrival < b.second.arrival; });
        // The oldest touch ends as a normal cancel at its last position, so its listener is told.
        // The id and position are passed as copies, since this call erases the entry, and a
        // Cancelled phase cannot recurse further.
        touch(Phase::Cancelled, oldest->first, oldest->second.last);
    }
    // An id that was never seen to begin keeps these values: its start and previous position are
    // the current one.
    Touch t;
    t.id = id;
    t.view = pixels;
    t.previousView = pixels;
    t.startView = pixels;
    const auto it = m_touches.find(id);
    if (phase == Phase::Began) {
        m_touches.insert_or_assign(id, ActiveTouch{pixels, pixels, m_touchArrivals++});
    } else if (it != m_touches.end()) {
        // Read before last is overwritten, or the touch would seem not to have moved.
        t.previousView = it->second.last;
        t.startView = it->second.start;
        it->second.last = pixels;
        if (phase == Phase::Ended || phase == Phase::Cancelled) m_touches.erase(it);
    }
    const bool ends = phase == Phase::Ended || phase == Phase::Cancelled;
    // Checked after the bookkeeping above, so positions stay current while input is blocked and
    // the first move delivered afterwards shows no jump from an old place.
    if (inputBlocked() || !m_running) {
        // Not delivered: no listener may go on waiting for its end.
        if (ends) m_events.forgetTouch(id);
        return;
    }
    m_events.dispatchTouch(m_running.get(), phase, t);
}

void Director::keyReleased(int keyCode) {
    if (inputBlocked() || !m_running) return;
    m_events.dispatchKeyReleased(m_running.get(), keyCode);
}

}  // namespace rs
