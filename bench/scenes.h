#pragma once

// The game's busy steady states, built headless the way the program builds them (native entry,
// launch, the game's own factories), and the input that keeps each one busy. Shared by the
// benchmarks and the whole-process programs, so every figure drives the same code paths.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/assets.h"
#include "engine/director.h"
#include "engine/renderer.h"
#include "engine/resources.h"
#include "engine/settings.h"
#include "game/app/app.h"
#include "game/app/globals.h"
#include "game/puzzle/play_screen.h"
#include "game/puzzle/rules.h"

#ifndef ROWSHIFT_ASSET_DIR
#error "ROWSHIFT_ASSET_DIR names the asset folder"
#endif

namespace rs::bench {

inline constexpr int kSurfaceWidth = 1080;
inline constexpr int kSurfaceHeight = 1920;
/// One frame of the game's loop.
inline constexpr float kFrame = 1.0f / 60.0f;

/// Starts the director as the program does, with `backends` (headless stand-ins for those not
/// given: picture sizes from the PNG headers, estimated text sizes, recorded sound, settings in
/// memory; no renderer means no drawing at all), then the game's native entry and launch.
/// Returns false when the game did not start.
inline bool startGame(Backends backends, int width = kSurfaceWidth, int height = kSurfaceHeight) {
    setAssetRoot(ROWSHIFT_ASSET_DIR);
    game::resetProcessValues();
    if (!backends.images) backends.images = std::make_unique<PngHeaderImageInfo>(assetRoot());
    if (!backends.fonts) backends.fonts = std::make_unique<ApproximateFontMetrics>();
    if (!backends.audio) backends.audio = std::make_unique<RecordingAudio>();
    if (!backends.settings) backends.settings = std::make_unique<MemorySettings>();
    Director& director = Director::get();
    director.reset(std::move(backends));
    director.setView(std::make_unique<View>("Rowshift", width, height));
    rowshift_native_entry(nullptr);
    game::RowshiftApp* app = game::app();
    if (app == nullptr) return false;
    app->configureSurface();
    return app->launch();
}

/// The surface pixel (origin top left) of a scene point.
inline Vec2 pixelOf(Vec2 scenePoint) {
    const View* view = Director::get().view();
    const Vec2 surface = view->designToSurface().apply(scenePoint);
    return Vec2{surface.x, view->frameSize().height - surface.y};
}

/// The running scene's layer when it is a T.
template <class T>
T* runningLayer() {
    Scene* scene = Director::get().runningScene();
    if (scene == nullptr || scene->isTransition() || scene->childCount() == 0) return nullptr;
    return dynamic_cast<T*>(scene->children().front());
}

/// One of the game's busy states, and its input frame by frame.
///
/// - Menu: the title screen once its buttons have come in: snow falling, the title pulsing and
///   rocking for ever.
/// - Puzzle: a game in play. Every 12 frames (0.2 s, a brisk player) a swipe slides a ball into
///   a parking slot and later back, row after row, so a 0.1 s slide runs half the time and every
///   move goes through the counter, the best value and the colour checks.
/// - Result: the solved game's result panel with its turning circle.
class Scenario {
public:
    enum class Kind { Menu, Puzzle, Result };
    static constexpr int kSwipeEvery = 12;

    static const char* name(Kind k) {
        return k == Kind::Menu ? "menu" : k == Kind::Puzzle ? "puzzle" : "result";
    }

    Scenario(Kind kind, Backends backends) : m_kind(kind) {
        m_ok = startGame(std::move(backends));
        if (!m_ok) return;
        Director& director = Director::get();
        if (kind == Kind::Menu) {
            // The buttons are in after 2.5 s; the snow is at its steady count well before 5 s.
            for (int i = 0; i < 300; ++i) director.step(kFrame);
            return;
        }
        director.replaceScene(Play_Screen::makeScene());
        director.step(kFrame);
        m_screen = runningLayer<Play_Screen>();
        if (m_screen == nullptr) {
            m_ok = false;
            return;
        }
        // The first tap only takes the overlay away and starts the clock.
        tap(m_screen->screenPoint(384, 760));
        if (kind == Kind::Result) {
            // What the colour checks do on a solved board, then the panel a second later.
            m_screen->Game_State = 110;
            m_screen->scheduleOnce(
                "Game_Over", [s = m_screen](float dt) { s->Game_Over(dt); }, 1.0f);
            for (int i = 0; i < 70; ++i) director.step(kFrame);
            m_ok = m_screen->Game_State == 1000;
        }
    }
    ~Scenario() { Director::get().shutdown(); }
    Scenario(const Scenario&) = delete;
    Scenario& operator=(const Scenario&) = delete;

    bool ok() const { return m_ok; }
    Kind kind() const { return m_kind; }
    Play_Screen* screen() const { return m_screen; }

    /// One frame of the game with this state's input.
    void frame() {
        Director& director = Director::get();
        if (m_kind != Kind::Puzzle || m_frame % kSwipeEvery != 0) {
            director.step(kFrame);
        } else {
            swipe(static_cast<int>((m_frame / kSwipeEvery) % 10));
        }
        ++m_frame;
    }
    std::uint64_t framesRun() const { return m_frame; }

private:
    void tap(Vec2 scene) {
        const Vec2 p = pixelOf(scene);
        Director& director = Director::get();
        director.touchBegan(0, p);
        director.step(kFrame);
        director.touchEnded(0, p);
    }

    /// Swipes 0..4 slide row 1..5's first ball into its left parking slot; 5..9 slide it back.
    void swipe(int n) {
        namespace rules = game::rules;
        const int row = n % 5 + 1;
        const bool out = n < 5;
        const int slot = rules::slotIndex(row, out ? 1 : 0);
        const float travel = 0.1f * m_screen->Visible_Size.width;
        const Vec2 from = m_screen->slotPoint(slot);
        const Vec2 a = pixelOf(from);
        const Vec2 b = pixelOf(Vec2{from.x + (out ? -travel : travel), from.y});
        Director& director = Director::get();
        director.touchBegan(0, a);
        director.touchMoved(0, b);
        director.step(kFrame);
        director.touchEnded(0, b);
    }

    Kind m_kind;
    bool m_ok = false;
    Play_Screen* m_screen = nullptr;
    std::uint64_t m_frame = 0;
};

}  // namespace rs::bench
