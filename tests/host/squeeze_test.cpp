/*
 * Checks how a strip height given in surface pixels shortens the picture: View_Factor becomes 1 -
 * height / surface height, and the running scene's vertical scale follows it over 30 frames. The
 * fixture puts the process-wide values back, launchBareScene connects the squeeze and runs a first
 * scene, and each test then steps the frames by hand. A height given before the surface height is
 * known is kept and settled when a later scene is built. The fade tests follow the factor from the
 * running scene to the transition and on to the incoming scene, which must never be squeezed
 * twice. Whether scaleView comes before or after the launch steps decides which of these paths a
 * test takes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>

#include "engine/director.h"
#include "engine/renderer.h"
#include "engine/sprite.h"
#include "engine/transition.h"
#include "game/app/app.h"
#include "game/app/globals.h"
#include "game/host/view_factor.h"
#include "game/menu/hello_world.h"
#include "tests/support/harness.h"

namespace rs {
namespace {

// Must agree with the height the fixture gives its harness, since the expected factors are worked
// out from it.
constexpr float kSurfaceHeight = 1920.0f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// For 192 this is 1 - 192 / 1920 = 0.9. It is computed in float, and the tests compare it with
// View_Factor exactly, so a change in the order of the arithmetic could break them.
float factorFor(float heightPixels) {
    return 1.0f - heightPixels / kSurfaceHeight;
}

// A 1080 x 1920 surface with the game's squeeze connected, as launch leaves it, but with a
// bare scene: the squeeze rules do not depend on what a screen puts in its scene.
class SqueezeTest : public ::testing::Test {
protected:
    SqueezeTest() : h(1080, 1920) {}

    // gtest builds a new fixture for each test, but these values are global and would carry over
    // from the test before.
    void SetUp() override {
        game::resetProcessValues();
        game::resetViewFactor();
    }
    void TearDown() override { game::resetViewFactor(); }

    /// What launch does for the squeeze: surface height, squeeze source, first scene.
    Scene* launchBareScene() {
        // The height and the squeeze source are in place before the scene is built, so a call kept
        // from earlier can be settled by that scene.
        eDeviceScreenHeight = kSurfaceHeight;
        game::installSqueeze();
        return runScene();
    }
    // The director takes ownership; the raw pointer serves to check that this very scene is
    // running after one frame, and it must not be used once the director has let the scene go.
    Scene* runScene() {
        auto scene = std::make_unique<Scene>();
        Scene* raw = scene.get();
        h.director().runWithScene(std::move(scene));
        h.frames(1);
        return h.director().runningScene() == raw ? raw : nullptr;
    }
    /// Squeezes to `heightPixels` and lets the animation end.
    void settle(float heightPixels) {
        game::scaleView(heightPixels);
        // 30 frames are the half second of the animation, so the scale stands at its target
        // afterwards.
        h.frames(30);
    }
    bool squeezing(const Scene* scene) const {
        return scene->actionByTag(game::kSqueezeActionTag) != nullptr;
    }

    testing::Harness h;
};

struct HeightCase {
    float height;
    float factor;
};

// gtest finds this by argument-dependent lookup when it prints a parameter, so it has to stay in
// the namespace of HeightCase.
void PrintTo(const HeightCase& c, std::ostream* os) {
    *os << "height " << c.height;
}

class ScaleViewFactor : public SqueezeTest, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(ScaleViewFactor, AnimatesTheRunningSceneToTheFactorInHalfASecond) {
    const HeightCase c = GetParam();
    Scene* scene = launchBareScene();
    ASSERT_NE(scene, nullptr);

    game::scaleView(c.height);
    // The factor changes at once, within the call; only the scale of the scene takes time.
    EXPECT_EQ(View_Factor, factorFor(c.height));
    // The factor in the table is written by hand, so an error shared by scaleView and factorFor
    // would still show here.
    EXPECT_NEAR(View_Factor, c.factor, 1e-6f);
    EXPECT_TRUE(squeezing(scene));

    h.frames(29);
    // Height 0 has factor 1, which is where the scene already stands, so there is no value in
    // between to look for.
    if (c.factor < 1.0f) {
        EXPECT_GT(scene->scaleY(), View_Factor) << "landed before 0.5 s";
        EXPECT_LT(scene->scaleY(), 1.0f);
    }
    h.frames(1);
    // Exact equality: the last frame must land on the factor itself, not on a sum of steps close
    // to it.
    EXPECT_EQ(scene->scaleY(), View_Factor);
    EXPECT_EQ(scene->scaleX(), 1.0f);
    EXPECT_FALSE(squeezing(scene));
}

// 1919 is the last whole height below the surface and leaves 1/1920 of the picture. Test names
// must be unique, so two heights with the same whole part would clash in the name function.
INSTANTIATE_TEST_SUITE_P(Heights, ScaleViewFactor,
                         ::testing::Values(HeightCase{0.0f, 1.0f}, HeightCase{192.0f, 0.9f},
                                           HeightCase{960.0f, 0.5f},
                                           HeightCase{1919.0f, 1.0f / 1920.0f}),
                         [](const ::testing::TestParamInfo<HeightCase>& c) {
                             return "Height" + std::to_string(static_cast<int>(c.param.height));
                         });

TEST_F(SqueezeTest, TheAnimationIsLinearOverItsHalfSecond) {
    Scene* scene = launchBareScene();
    ASSERT_NE(scene, nullptr);
    game::scaleView(192.0f);
    // Half of the 30 frames give half of the way: 1 - 0.1 * 15 / 30 = 0.95.
    h.frames(15);
    EXPECT_NEAR(scene->scaleY(), 0.95f, 1e-4f);
}

TEST_F(SqueezeTest, TheSqueezeFreesExactlyTheAskedStripAtTheBottom) {
    Scene* scene = launchBareScene();
    ASSERT_NE(scene, nullptr);
    // The factor is 0.9 and the top edge stays in place, so the bottom edge rises by 0.1 * 1920 =
    // 192 pixels.
    settle(192.0f);
    const Affine toSurface = h.director().view()->designToSurface();
    // Surface pixels with y up: the bottom edge of the picture and its top edge.
    const Vec2 bottom = toSurface.apply(scene->toWorldSpace({0.0f, 0.0f}));
    const Vec2 top = toSurface.apply(scene->toWorldSpace({0.0f, scene->contentSize().height}));
    EXPECT_NEAR(bottom.y, 192.0f, 1e-2f);
    EXPECT_NEAR(top.y, kSurfaceHeight, 1e-2f);
}

TEST_F(SqueezeTest, ZeroRestoresFullHeight) {
    Scene* scene = launchBareScene();
    ASSERT_NE(scene, nullptr);
    settle(192.0f);
    settle(0.0f);
    EXPECT_EQ(View_Factor, 1.0f);
    EXPECT_EQ(scene->scaleY(), 1.0f);
}

TEST_F(SqueezeTest, ASecondCallStopsTheFirstWhereItIsAndRunsFromThere) {
    Scene* scene = launchBareScene();
    ASSERT_NE(scene, nullptr);
    game::scaleView(192.0f);
    h.frames(10);
    // After 10 of 30 frames the scale is about 1 - 0.1 / 3 = 0.967, strictly between start and
    // target.
    const float reached = scene->scaleY();
    ASSERT_LT(reached, 1.0f);
    ASSERT_GT(reached, 0.9f);

    game::scaleView(384.0f);
    const float target = factorFor(384.0f);
    EXPECT_EQ(scene->scaleY(), reached) << "the scene jumped";
    EXPECT_EQ(scene->runningActionCount(), 1u) << "the first animation still runs";

    h.frames(1);
    // The new animation divides what is left, from about 0.967 to 0.8, into 30 equal steps, so its
    // first frame moves the scale by about 0.0056.
    EXPECT_NEAR(scene->scaleY(), reached + (target - reached) / 30.0f, 1e-5f);
    // With the frame above this makes 29, one short of the end: the second call gets a full half
    // second of its own.
    h.frames(28);
    EXPECT_GT(scene->scaleY(), target);
    h.frames(1);
    EXPECT_EQ(scene->scaleY(), target);
    EXPECT_FALSE(squeezing(scene));
}

TEST_F(SqueezeTest, BadHeightsAreLoggedAndIgnored) {
    // The surface height itself is refused too, as it would give a factor of 0.
    const float bad[] = {-1.0f, -kInf, kInf, kNaN, kSurfaceHeight, 2500.0f};
    Scene* scene = launchBareScene();
    ASSERT_NE(scene, nullptr);
    // Squeezing to 0.9 first tells an ignored call from one that puts the factor back to 1.
    settle(192.0f);
    const float before = View_Factor;
    for (float height : bad) {
        SCOPED_TRACE(height);
        h.log().clear();
        game::scaleView(height);
        EXPECT_EQ(View_Factor, before);
        EXPECT_FALSE(squeezing(scene));
        EXPECT_EQ(h.log().count("ignored"), 1);
        h.frames(1);
        EXPECT_EQ(scene->scaleY(), before);
    }
}

TEST_F(SqueezeTest, ASceneMadeAfterTheCallStartsSqueezedAtTheTop) {
    ASSERT_NE(launchBareScene(), nullptr);
    settle(192.0f);
    // This scene never reaches the director, so the scale and the anchor at the top centre must
    // come from its construction.
    Scene fresh;
    EXPECT_EQ(fresh.scaleY(), View_Factor);
    EXPECT_EQ(fresh.scaleX(), 1.0f);
    EXPECT_EQ(fresh.anchorPoint(), (Vec2{0.5f, 1.0f}));
    const Size visible = h.director().visibleSize();
    EXPECT_EQ(fresh.position(), (Vec2{visible.width / 2.0f, visible.height}));
}

TEST_F(SqueezeTest, TheFadeCarriesTheSqueezeAndHandsItToTheIncomingScene) {
    ASSERT_NE(launchBareScene(), nullptr);
    settle(192.0f);
    // Built while the factor is 0.9, so by itself it would start squeezed. Inside a fade that is
    // squeezed as well, the picture would shrink to 0.9 * 0.9 = 0.81.
    auto next = std::make_unique<Scene>();
    Scene* incoming = next.get();
    ASSERT_TRUE(h.director().replaceScene(FadeTransition::create(0.5f, std::move(next))));
    h.frames(1);
    auto* fade = dynamic_cast<Transition*>(h.director().runningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->scaleY(), View_Factor);
    EXPECT_EQ(incoming->scaleY(), 1.0f) << "squeezed twice during the fade";
    ASSERT_NE(fade->outgoing(), nullptr);
    EXPECT_EQ(fade->outgoing()->scaleY(), 1.0f);

    // The fade lasts 30 frames and one has already run, so this goes just past its end.
    h.frames(30);
    ASSERT_EQ(h.director().runningScene(), incoming);
    EXPECT_EQ(incoming->scaleY(), View_Factor);
}

// The squeeze is still animating the running scene when a fade starts: the fade carries the
// squeeze from its first frame, so the animation must not go on squeezing the scene inside it.
TEST_F(SqueezeTest, AFadeStartedWhileTheSqueezeMovesSqueezesThePictureOnceInEveryFrame) {
    Scene* first = launchBareScene();
    ASSERT_NE(first, nullptr);
    first->addChild(std::make_unique<Sprite>("Mainscreen_BG.png"));
    game::scaleView(192.0f);
    // Three frames bring the scale to about 0.99 only, yet the fade has to show the full 0.9 from
    // its first frame.
    h.frames(3);
    ASSERT_TRUE(squeezing(first));

    auto next = std::make_unique<Scene>();
    next->addChild(std::make_unique<Sprite>("PlayScreen_BG.png"));
    Scene* incoming = next.get();
    ASSERT_TRUE(h.director().replaceScene(FadeTransition::create(0.5f, std::move(next))));
    // Every frame of the fade and the first ones after it: the one picture drawn is squeezed by
    // exactly the factor (its sprite is unscaled, so its vertical scale is the squeeze).
    for (int frame = 0; frame < 35; ++frame) {
        h.frames(1);
        int pictures = 0;
        for (const NullRenderer::Recorded& item : h.renderer().lastFrame()) {
            if (item.kind != DrawItem::Kind::Image) continue;
            ++pictures;
            EXPECT_FLOAT_EQ(item.world.d, factorFor(192.0f))
                << "frame " << frame << " of the fade: " << item.content;
        }
        EXPECT_EQ(pictures, 1) << "frame " << frame;
        // Asked in the first frame only, while the fade still holds the outgoing scene; later the
        // pointer may refer to a scene that is gone.
        if (frame == 0) {
            EXPECT_FALSE(squeezing(first)) << "the animation runs on in the fade";
        }
    }
    EXPECT_EQ(h.director().runningScene(), incoming);
}

TEST_F(SqueezeTest, ACallDuringAFadeSqueezesTheFadeAndTheIncomingSceneTakesTheFactor) {
    ASSERT_NE(launchBareScene(), nullptr);
    auto next = std::make_unique<Scene>();
    Scene* incoming = next.get();
    ASSERT_TRUE(h.director().replaceScene(FadeTransition::create(0.5f, std::move(next))));
    h.frames(10);
    Scene* fade = h.director().runningScene();
    ASSERT_TRUE(fade->isTransition());

    game::scaleView(192.0f);
    EXPECT_TRUE(squeezing(fade));
    h.frames(5);
    EXPECT_LT(fade->scaleY(), 1.0f);
    EXPECT_EQ(incoming->scaleY(), 1.0f);

    // The fade ends about 20 frames after the call, before the 30-frame squeeze is through; the
    // incoming scene must stand at the full factor all the same.
    h.frames(30);
    ASSERT_EQ(h.director().runningScene(), incoming);
    EXPECT_EQ(incoming->scaleY(), factorFor(192.0f));
}

// --- a request that comes before the first scene runs -------------------------------------------

TEST_F(SqueezeTest, AnEarlyCallIsKeptAndTheFirstSceneStartsSqueezed) {
    game::scaleView(192.0f);
    EXPECT_EQ(View_Factor, 1.0f) << "settled without a surface height";
    EXPECT_EQ(h.log().count("kept"), 1);

    Scene* scene = launchBareScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(View_Factor, factorFor(192.0f));
    EXPECT_EQ(scene->scaleY(), View_Factor);
    // The first scene is built at the factor and is not animated towards it.
    EXPECT_FALSE(squeezing(scene));

    // Settled once: later scenes keep the factor and nothing is applied again.
    h.log().clear();
    Scene later;
    EXPECT_EQ(later.scaleY(), View_Factor);
    EXPECT_EQ(h.log().count("applied"), 0);
}

struct EarlyCase {
    const char* name;
    float first;
    float second;  // NaN: no second call
    float factor;
};

void PrintTo(const EarlyCase& c, std::ostream* os) {
    *os << c.name;
}

class EarlyCall : public SqueezeTest, public ::testing::WithParamInterface<EarlyCase> {};

TEST_P(EarlyCall, IsCheckedAgainstTheSurfaceWhenTheFirstSceneRuns) {
    const EarlyCase c = GetParam();
    game::scaleView(c.first);
    // NaN does not equal itself, so the marker has to be tested with isnan.
    if (!std::isnan(c.second)) game::scaleView(c.second);
    Scene* scene = launchBareScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(View_Factor, c.factor);
    EXPECT_EQ(scene->scaleY(), c.factor);
}

// -5 and infinity are wrong for any surface, so they are refused at once and the first call stays.
// 1920 and 5000 can only be judged once the surface height is known, and then leave the factor at
// 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, EarlyCall,
    ::testing::Values(EarlyCase{"LaterCallWins", 100.0f, 192.0f, factorFor(192.0f)},
                      EarlyCase{"TallerThanTheSurface", 1920.0f, kNaN, 1.0f},
                      EarlyCase{"FarTaller", 5000.0f, kNaN, 1.0f},
                      EarlyCase{"BadSecondCallKeepsTheFirst", 192.0f, -5.0f, factorFor(192.0f)},
                      EarlyCase{"InfinityKeepsTheFirst", 192.0f, kInf, factorFor(192.0f)}),
    [](const ::testing::TestParamInfo<EarlyCase>& c) { return std::string(c.param.name); });

TEST_F(SqueezeTest, ARunningSceneWithoutASurfaceHeightKeepsTheCall) {
    // No launch: the surface height is still 0, and 1 - h / 0 is no factor.
    game::installSqueeze();
    Scene* scene = runScene();
    ASSERT_NE(scene, nullptr);
    game::scaleView(192.0f);
    h.frames(30);
    EXPECT_EQ(View_Factor, 1.0f);
    EXPECT_EQ(scene->scaleY(), 1.0f);

    eDeviceScreenHeight = kSurfaceHeight;
    // Setting the height settles nothing by itself; building a scene does, without a second
    // scaleView call.
    Scene next;
    EXPECT_EQ(next.scaleY(), factorFor(192.0f));
}

TEST_F(SqueezeTest, AnEarlyCallSqueezesTheMenuFromTheGamesOwnLaunch) {
    rowshift_native_entry(nullptr);
    ASSERT_NE(game::app(), nullptr);
    // Called between the creation of the app and its launch, so the height goes through the kept
    // path with the real launch in place of launchBareScene.
    game::scaleView(192.0f);
    ASSERT_TRUE(game::app()->launch());
    h.frames(1);
    Scene* menu = h.director().runningScene();
    ASSERT_NE(menu, nullptr);
    // Must hold before front() is called below.
    ASSERT_EQ(menu->childCount(), 1u);
    EXPECT_NE(dynamic_cast<HelloWorld*>(menu->children().front()), nullptr);
    EXPECT_EQ(View_Factor, factorFor(192.0f));
    EXPECT_EQ(menu->scaleY(), View_Factor);
}

}  // namespace
}  // namespace rs
