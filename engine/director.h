#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/action.h"
#include "engine/announcer.h"
#include "engine/audio.h"
#include "engine/events.h"
#include "engine/geometry.h"
#include "engine/node.h"
#include "engine/renderer.h"
#include "engine/resources.h"
#include "engine/scheduler.h"
#include "engine/settings.h"

namespace rs {

/// Colour depths and sampling asked of the drawing surface.
struct SurfaceAttributes {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
    int multisamplingCount = 0;
};

enum class ResolutionPolicy {
    ExactFit = 0,
    NoBorder = 1,
    ShowAll = 2,
    FixedHeight = 3,
    FixedWidth = 4
};

/// The drawing surface: its size in pixels and how design units map onto it.
class View {
public:
    View(std::string title, int widthPixels, int heightPixels);
    const std::string& title() const { return m_title; }
    Size frameSize() const { return m_frame; }
    void setFrameSize(Size pixels);
    /// FixedHeight: both axes scale by frame height / design height; the design width becomes
    /// frame width / that factor, rounded up.
    void setDesignResolution(float width, float height, ResolutionPolicy policy);
    Size designSize() const { return m_design; }
    /// Pixels per design unit on each axis.
    float scaleX() const { return m_scaleX; }
    float scaleY() const { return m_scaleY; }
    Size visibleSize() const;
    Vec2 visibleOrigin() const;
    /// Surface pixels (origin top left) to design points (origin bottom left).
    Vec2 viewToDesign(Vec2 pixels) const;
    Affine designToSurface() const;

    static void setSurfaceAttributes(const SurfaceAttributes& a);
    static SurfaceAttributes surfaceAttributes();

private:
    void recompute();
    std::string m_title;
    Size m_frame;
    Size m_requestedDesign{0, 0};
    ResolutionPolicy m_policy = ResolutionPolicy::ExactFit;
    Size m_design;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    Vec2 m_offset;
};

/// What the engine talks to outside itself. The director owns them.
struct Backends {
    std::unique_ptr<Renderer> renderer;  // nullptr: nothing is drawn
    std::unique_ptr<ImageInfo> images;
    std::unique_ptr<FontMetrics> fonts;
    std::unique_ptr<Audio> audio;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<Announcer> announcer;  // nullptr: lines go to the log at debug level
};

/// Runs the scenes. The caller drives the frame loop with step(dt); the engine never reads a
/// clock. One director per process.
class Director {
public:
    static Director& get();
    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    /// Installs the backends (replacing earlier ones) and forgets every scene, node, timer,
    /// action and listener: a fresh start, for the program's start and for tests.
    void reset(Backends backends);
    /// Drops every scene and what runs in it (end of the program or of a test).
    void shutdown();

    // --- view --------------------------------------------------------------------------------
    View* view() const { return m_view.get(); }
    void setView(std::unique_ptr<View> view);
    Size visibleSize() const;
    Vec2 visibleOrigin() const;
    /// The surface size in pixels.
    Size windowSize() const;
    Vec2 viewToScene(Vec2 pixels) const;

    // --- frame loop ---------------------------------------------------------------------------
    void setAnimationInterval(float seconds) { m_interval = seconds; }
    float animationInterval() const { return m_interval; }
    /// One frame: apply a pending scene change, then (unless paused) actions, per-frame updates
    /// and timers, then destroy what was released, then draw.
    void step(float dt);
    /// Stops the frame loop: step() does nothing until startAnimation(); no catch-up of the time
    /// stopped (the first frame after a start counts one animation interval).
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return m_animating; }
    /// Pauses timers and actions; drawing goes on.
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    std::uint64_t frameCount() const { return m_frames; }

    // --- scenes -------------------------------------------------------------------------------
    /// Runs the first scene, without a transition.
    void runWithScene(std::unique_ptr<Scene> scene);
    /// Replaces the running scene (or starts `scene`, a transition, over it) at the next frame
    /// boundary. Refused (false, logged, scene released) while a transition runs or another
    /// change is pending.
    bool replaceScene(std::unique_ptr<Scene> scene);
    Scene* runningScene() const { return m_running.get(); }
    bool isSceneChangePending() const { return m_pending != nullptr; }
    /// True while the running scene is a transition.
    bool inTransition() const;
    /// True while touches and keys are ignored: a transition runs or a scene change is pending.
    bool inputBlocked() const { return inTransition() || isSceneChangePending(); }
    /// For transitions: ends the transition by making `incoming` the running scene.
    void finishTransition(std::unique_ptr<Scene> incoming);
    /// Keeps `node` alive until the end of the frame, then destroys it.
    void release(std::unique_ptr<Node> node);

    /// Where new scenes get their vertical squeeze (defaults to 1), and the tag of the action
    /// that animates it on the running scene, which a starting transition stops on both of its
    /// scenes (it carries the squeeze for them).
    void setSqueezeSource(std::function<float()> source,
                          std::optional<int> actionTag = std::nullopt) {
        m_squeeze = std::move(source);
        m_squeezeActionTag = actionTag;
    }
    float squeeze() const { return m_squeeze ? m_squeeze() : 1.0f; }
    std::optional<int> squeezeActionTag() const { return m_squeezeActionTag; }

    // --- input ----------------------------------------------------------------------------------
    /// Touches at surface pixels. Ignored while a transition runs or a scene change is pending.
    void touchBegan(int id, Vec2 pixels);
    void touchMoved(int id, Vec2 pixels);
    void touchEnded(int id, Vec2 pixels);
    void touchCancelled(int id, Vec2 pixels);
    /// More fingers down than any screen reports: a touch that begins beyond them cancels the
    /// oldest one still down, so ids never lifted (a broken platform) cannot pile up.
    static constexpr std::size_t kMaxTouches = 32;
    /// Touches begun and not yet ended or cancelled.
    std::size_t activeTouchCount() const { return m_touches.size(); }
    void keyReleased(int keyCode);

    // --- services -------------------------------------------------------------------------------
    Scheduler& scheduler() { return m_scheduler; }
    ActionManager& actions() { return m_actions; }
    EventDispatcher& events() { return m_events; }
    Audio& audio() { return *m_backends.audio; }
    Settings& settings() { return *m_backends.settings; }
    Announcer& announcer() { return *m_backends.announcer; }
    ImageInfo& images() { return *m_backends.images; }
    FontMetrics& fonts() { return *m_backends.fonts; }
    Renderer* renderer() { return m_backends.renderer.get(); }
    /// Draws the running scene now (step() does this at the end of every frame).
    void render();

private:
    Director();
    void applyPendingScene();
    void touch(EventDispatcher::Phase phase, int id, Vec2 pixels);
    void collectGarbage();

    Backends m_backends;
    std::unique_ptr<View> m_view;
    Scheduler m_scheduler;
    ActionManager m_actions;
    EventDispatcher m_events;
    std::unique_ptr<Scene> m_running;
    std::unique_ptr<Scene> m_pending;
    std::vector<std::unique_ptr<Node>> m_graveyard;
    std::function<float()> m_squeeze;
    std::optional<int> m_squeezeActionTag;
    struct ActiveTouch {
        Vec2 start;
        Vec2 last;
        std::uint64_t arrival;  // the oldest goes first when too many are down
    };
    std::unordered_map<int, ActiveTouch> m_touches;
    std::uint64_t m_touchArrivals = 0;
    float m_interval = 1.0f / 60.0f;
    bool m_animating = true;
    bool m_justStarted = false;
    bool m_paused = false;
    std::uint64_t m_frames = 0;
};

}  // namespace rs
