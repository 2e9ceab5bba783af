/*
 * The native entry makes the one application object, and the rest is that object's response to
 * start-up, suspension and surface set-up. Launch prepares the view, loads the stored values into
 * the shared globals, starts the music and gives the first scene to the director. Going to the
 * background and coming back stop and restart the animation, and touch the audio only while MUSIC
 * is 1.
 */
#include "game/app/app.h"

#include <memory>

#include "engine/director.h"
#include "engine/log.h"
#include "game/app/design.h"
#include "game/app/globals.h"
#include "game/host/view_factor.h"
#include "game/menu/hello_world.h"

namespace rs::game {
namespace {

// The one application object; it lives for the whole process.
std::unique_ptr<RowshiftApp> g_app;

constexpr float kFrameInterval = 0.016666668f;

}  // namespace

bool RowshiftApp::launch() {
    Director& director = Director::get();
    // A view set before launch is kept; the calls below need one either way.
    if (!director.view())
        director.setView(std::make_unique<View>("Rowshift", static_cast<int>(kDesignWidth),
                                                static_cast<int>(kDesignHeight)));
    // The surface height in pixels: taken before the design resolution changes the units.
    eDeviceScreenHeight = director.windowSize().height;
    director.setAnimationInterval(kFrameInterval);
    director.view()->setDesignResolution(kDesignWidth, kDesignHeight,
                                         ResolutionPolicy::FixedHeight);

    // Both fall back to 0 when the store has no value under the key.
    LEVEL_HSCORE = director.settings().getInt(kLevelHscoreKey, 0);
    LOOP_HS = director.settings().getInt(kLoopHsKey, 0);

    if (MUSIC == 1) director.audio().playMusic("BG.mp3", true);

    installSqueeze();

    std::unique_ptr<Scene> menu = HelloWorld::makeScene();
    if (!menu) {
        // Nothing to show and no earlier scene to keep: the game cannot start.
        RS_LOGE(kLogTag, "launch: the menu screen could not be built");
        return false;
    }
    director.runWithScene(std::move(menu));
    return true;
}

void RowshiftApp::enterBackground() {
    Director& director = Director::get();
    director.stopAnimation();
    // enterForeground() makes the same test, so pause and resume pair up only if MUSIC keeps its
    // value in between.
    if (MUSIC == 1) {
        director.audio().pauseMusic();
        director.audio().pauseAllEffects();
    }
}

void RowshiftApp::enterForeground() {
    Director& director = Director::get();
    director.startAnimation();
    if (MUSIC == 1) {
        director.audio().resumeMusic();
        director.audio().resumeAllEffects();
    }
}

void RowshiftApp::configureSurface() {
    SurfaceAttributes attributes;
    attributes.redBits = 8;
    attributes.greenBits = 8;
    attributes.blueBits = 8;
    attributes.alphaBits = 8;
    attributes.depthBits = 24;
    attributes.stencilBits = 8;
    attributes.multisamplingCount = 0;
    View::setSurfaceAttributes(attributes);
}

// Null before the native entry has run and after destroyAppForTesting().
RowshiftApp* app() {
    return g_app.get();
}

void destroyAppForTesting() {
    g_app.reset();
}

}  // namespace rs::game

// A repeated call keeps the existing object, so pointers from app() stay valid; `env` is only
// logged.
extern "C" void rowshift_native_entry(void* env) {
    RS_LOGD("main", "rowshift_native_entry: env %p", env);
    if (!rs::game::g_app) rs::game::g_app = std::make_unique<rs::game::RowshiftApp>();
}
