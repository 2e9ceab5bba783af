/*
 * Follows the director through scene changes: a replacement is requested, waits for the next
 * frame, and then takes over directly or through a fade that holds both scenes. Which scene is
 * visible is read from the picture names in the last recorded frame, and a scene's end from a flag
 * its destructor sets. Further tests cover input and repeated requests during a change, the
 * vertical squeeze handed from transition to scene, and shutdown. Fades here last 0.5 s, which is
 * 30 harness frames with the midpoint at frame 15.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/director.h"
#include "engine/sprite.h"
#include "engine/transition.h"
#include "tests/engine/probe.h"
#include "tests/support/harness.h"

namespace rs {
namespace {

using testing::Harness;
using testing::ProbeNode;
using testing::ProbeScene;

/// A scene with one full-screen sprite named after it, so the drawn frame tells which is shown.
struct SceneProbe {
    // Owns the scene until a test moves it into the director, and is null from then on.
    std::unique_ptr<ProbeScene> scene;
    // Stays set after the scene is moved away, for comparing and for adding children. It dangles
    // once destroyed is true, when it may still be compared but not dereferenced.
    ProbeScene* raw = nullptr;
    Sprite* sprite = nullptr;
    // The scene holds the address of this flag, so the probe must stay in place and outlive the
    // scene.
    bool destroyed = false;
};

// Fills a probe that already sits at its final address instead of returning one, because the scene
// keeps a pointer to p.destroyed.
void build(SceneProbe& p, const std::string& picture) {
    p.scene = std::make_unique<ProbeScene>(&p.destroyed);
    p.raw = p.scene.get();
    p.sprite = p.scene->addChild(std::make_unique<Sprite>(picture));
}

bool drawn(const NullRenderer& r, const std::string& picture) {
    const auto& items = r.lastFrame();
    return std::any_of(items.begin(), items.end(),
                       [&](const NullRenderer::Recorded& i) { return i.content == picture; });
}

// Gives the alpha of the first solid item in the last frame, or -1 if there is none. As alpha is
// never negative, a missing layer can be told from a fully transparent one.
int layerOpacity(const NullRenderer& r) {
    for (const auto& i : r.lastFrame()) {
        if (i.kind == DrawItem::Kind::Solid) return i.tint.a;
    }
    return -1;
}

class DirectorTest : public ::testing::Test {
protected:
    // The harness is declared last but is complete before this body runs. Afterwards scene a is
    // running and a.scene is null, so tests reach it through a.raw; b is built and still owned by
    // its probe.
    DirectorTest() {
        h.images().setSize("a.png", {10.0f, 10.0f});
        h.images().setSize("b.png", {10.0f, 10.0f});
        h.images().setSize("c.png", {10.0f, 10.0f});
        build(a, "a.png");
        build(b, "b.png");
        h.director().runWithScene(std::move(a.scene));
        h.frames(1);
    }
    // Declared before the harness: its shutdown destroys scenes that report into these.
    SceneProbe a;
    SceneProbe b;
    SceneProbe c;
    SceneProbe d;
    SceneProbe e;
    Harness h;
};

TEST_F(DirectorTest, SceneReplacedFromItsOwnTouchHandlerIsReleasedAtTheFrameBoundary) {
    auto* layer = a.raw->addChild(std::make_unique<Layer>());
    TouchListener l;
    l.onBegan = [&](const Touch&) {
        EXPECT_TRUE(h.director().replaceScene(std::move(b.scene)));
        return true;
    };
    h.director().events().addTouchListener(layer, std::move(l));
    h.down(10, 10);
    // The request only queues the change. The handler and the layer it is registered on belong to
    // the old scene, so that scene has to survive until dispatch is over.
    EXPECT_FALSE(a.destroyed);
    EXPECT_TRUE(h.director().isSceneChangePending());
    EXPECT_EQ(h.director().runningScene(), a.raw);
    EXPECT_TRUE(layer->isRunning());
    h.up(10, 10);
    h.frames(1);
    EXPECT_TRUE(a.destroyed);
    EXPECT_EQ(h.director().runningScene(), b.raw);
    EXPECT_TRUE(b.raw->isRunning());
    EXPECT_TRUE(drawn(h.renderer(), "b.png"));
    EXPECT_FALSE(h.director().isSceneChangePending());
}

TEST_F(DirectorTest, OldSceneExitsBeforeTheNewOneEntersAndItsTimersStop) {
    int oldTicks = 0;
    // An interval of 0 fires once per frame, so this timer would tick in the next frame if the old
    // scene were still running when timers are served.
    a.raw->schedule(
        "tick", [&](float) { ++oldTicks; }, 0.0f);
    auto* newcomer = b.raw->addChild(std::make_unique<ProbeNode>());
    h.director().replaceScene(std::move(b.scene));
    h.frames(1);
    EXPECT_EQ(oldTicks, 0) << "the change applies before the frame's timers";
    // The child was added before its scene ran, so it enters together with the scene, and just
    // once.
    EXPECT_EQ(newcomer->enters, 1);
    EXPECT_TRUE(a.destroyed);
}

TEST_F(DirectorTest, FadeTransitionShowsTheOutgoingSceneThenTheIncomingUnderTheLayer) {
    int outgoingTicks = 0;
    int incomingTicks = 0;
    a.raw->schedule(
        "t", [&](float) { ++outgoingTicks; }, 0.0f);
    b.raw->schedule(
        "t", [&](float) { ++incomingTicks; }, 0.0f);
    ASSERT_TRUE(h.director().replaceScene(FadeTransition::create(0.5f, std::move(b.scene))));
    h.frames(1);
    ASSERT_TRUE(h.director().inTransition());
    // The cast is valid only while a transition is the running scene, which the assertion above
    // makes sure of.
    auto* fade = static_cast<Transition*>(h.director().runningScene());
    EXPECT_EQ(fade->outgoing(), a.raw);
    EXPECT_EQ(fade->incoming(), b.raw);
    EXPECT_TRUE(a.raw->isRunning());
    EXPECT_TRUE(b.raw->isRunning());

    int previous = layerOpacity(h.renderer());
    // The frame that applies the change also advances the fade, so the layer is already slightly
    // visible. This makes frame 1 count towards the 30.
    EXPECT_GT(previous, 0);
    for (int frame = 2; frame <= 29; ++frame) {
        h.frames(1);
        SCOPED_TRACE(frame);
        const int opacity = layerOpacity(h.renderer());
        ASSERT_TRUE(h.director().inTransition());
        // Frame 15 is the midpoint, where the pictures swap behind an opaque layer. Rounding could
        // put it on either side, so no picture is checked there, but its opacity is kept as the
        // value frame 16 must fall below.
        if (frame < 15) {
            EXPECT_TRUE(drawn(h.renderer(), "a.png"));
            EXPECT_FALSE(drawn(h.renderer(), "b.png"));
            EXPECT_GT(opacity, previous);  // fading in over the outgoing scene
        } else if (frame > 15) {
            EXPECT_TRUE(drawn(h.renderer(), "b.png"));
            EXPECT_FALSE(drawn(h.renderer(), "a.png"));
            EXPECT_LT(opacity, previous);  // fading out over the incoming scene
        }
        EXPECT_EQ(h.renderer().lastFrame().back().kind, DrawItem::Kind::Solid) << "layer on top";
        previous = opacity;
    }
    EXPECT_FALSE(a.destroyed);
    h.frames(1);  // 0.5 s
    EXPECT_FALSE(h.director().inTransition());
    EXPECT_EQ(h.director().runningScene(), b.raw);
    EXPECT_TRUE(a.destroyed) << "the outgoing scene is released at the end";
    EXPECT_EQ(layerOpacity(h.renderer()), -1);
    EXPECT_TRUE(drawn(h.renderer(), "b.png"));
    // Both scenes tick from frame 1, even while not drawn: 1 + 28 = 29 frames for both, plus the
    // hand-over frame for the incoming scene alone.
    EXPECT_EQ(outgoingTicks, 29) << "the outgoing scene ran until the hand-over frame";
    EXPECT_EQ(incomingTicks, 30);
}

TEST(FadeOpacityTest, RisesOverTheFirstHalfAndFallsOverTheSecond) {
    struct Case {
        float t;
        int opacity;
    };
    // The opacity is a triangle with its peak of 255 at t = 0.5. At 0.25 and 0.75 it is 127.5,
    // which rounds up to 128.
    for (const Case c :
         {Case{0.0f, 0}, Case{0.25f, 128}, Case{0.5f, 255}, Case{0.75f, 128}, Case{1.0f, 0}}) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(FadeTransition::layerOpacity(c.t), c.opacity);
    }
}

TEST_F(DirectorTest, InputIsIgnoredDuringATransitionAndWhileAChangeIsPending) {
    int heardA = 0;
    int heardB = 0;
    TouchListener la;
    // The comma expression counts the touch and then claims it by returning true.
    la.onBegan = [&](const Touch&) { return ++heardA, true; };
    h.director().events().addTouchListener(a.raw, std::move(la));
    TouchListener lb;
    lb.onBegan = [&](const Touch&) { return ++heardB, true; };
    h.director().events().addTouchListener(b.raw, std::move(lb));
    int keys = 0;
    h.director().events().addKeyListener(a.raw, {[&](int) { ++keys; }});

    h.director().replaceScene(FadeTransition::create(0.5f, std::move(b.scene)));
    // The change has been requested but no frame has run, so scene a is still the running scene
    // and must stay deaf all the same. Each press uses a new id, so none continues an earlier
    // touch.
    h.down(1, 1, 0);  // pending
    h.key(kKeyBack);
    h.frames(1);
    h.down(1, 1, 1);  // in the transition
    h.key(kKeyBack);
    h.frames(28);
    h.down(1, 1, 2);
    EXPECT_EQ(heardA + heardB + keys, 0);
    // Frame 1 + 28 + 1 = 30 ends the fade, and the next touch reaches scene b again.
    h.frames(1);
    h.down(1, 1, 3);
    EXPECT_EQ(heardB, 1);
    EXPECT_EQ(heardA, 0);
}

TEST_F(DirectorTest, TwoTouchesInOneFrameOnAReplacingButtonBuildOneScene) {
    int built = 0;
    TouchListener l;
    l.onBegan = [&](const Touch&) {
        ++built;
        auto next = std::make_unique<Scene>();
        h.director().replaceScene(FadeTransition::create(0.5f, std::move(next)));
        return true;
    };
    h.director().events().addTouchListener(a.raw, std::move(l));
    // A second listener on the same touch is not asked once the first asked for a change.
    int second = 0;
    // A z of -1 puts this child beneath the scene node itself, so its listener comes second in the
    // order of asking.
    auto* below = a.raw->addChild(std::make_unique<Node>(), -1);
    TouchListener l2;
    l2.onBegan = [&](const Touch&) { return ++second, true; };
    h.director().events().addTouchListener(below, std::move(l2));

    h.down(100, 100, 0);
    // The second finger lands before a frame has run, while the change is still pending. If it
    // were heard, another scene would be built.
    h.down(200, 200, 1);
    h.up(100, 100, 0);
    h.up(200, 200, 1);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(second, 0);
}

TEST_F(DirectorTest, ReplacementsAreRefusedWhilePendingOrDuringATransition) {
    build(c, "c.png");
    build(d, "d.png");
    ASSERT_TRUE(h.director().replaceScene(FadeTransition::create(0.5f, std::move(b.scene))));
    // The scene is moved into the call, so a refusal cannot hand it back; the caller has lost it
    // either way.
    EXPECT_FALSE(h.director().replaceScene(std::move(c.scene)));
    EXPECT_EQ(h.log().count("replaceScene refused: a scene change is pending"), 1);
    h.frames(10);
    EXPECT_TRUE(c.destroyed) << "a refused scene is dropped";
    EXPECT_FALSE(h.director().replaceScene(std::move(d.scene)));
    EXPECT_EQ(h.log().count("replaceScene refused: a transition is running"), 1);
    // With the 10 frames before, this makes 30 and completes the fade to b.
    h.frames(20);
    EXPECT_TRUE(d.destroyed);
    EXPECT_EQ(h.director().runningScene(), b.raw);
    // Once the transition is over, replacing works again.
    build(e, "c.png");
    EXPECT_TRUE(h.director().replaceScene(std::move(e.scene)));
    h.frames(1);
    EXPECT_EQ(h.director().runningScene(), e.raw);
}

TEST(SqueezeTest, ScenesHangFromTheTopAndTransitionsCarryTheSqueeze) {
    Harness h;
    float squeeze = 0.8f;
    // Set before the first scene is made, because a scene takes its scale from this source when it
    // is constructed.
    h.director().setSqueezeSource([&] { return squeeze; });
    auto first = std::make_unique<Scene>();
    Scene* firstRaw = first.get();
    EXPECT_EQ(first->scaleY(), 0.8f);
    EXPECT_EQ(first->scaleX(), 1.0f);
    EXPECT_EQ(first->anchorPoint(), (Vec2{0.5f, 1.0f}));
    // The top centre of a 576 by 1024 area. With the anchor on the top edge, a scene 1024 high at
    // scale 0.8 keeps its top at 1024 and ends at 204.8 below.
    EXPECT_EQ(first->position(), (Vec2{288.0f, 1024.0f}));
    h.director().runWithScene(std::move(first));

    auto second = std::make_unique<Scene>();
    Scene* secondRaw = second.get();
    auto fade = FadeTransition::create(0.5f, std::move(second));
    EXPECT_EQ(fade->scaleY(), 0.8f);
    h.director().replaceScene(std::move(fade));
    h.frames(1);
    // During the fade the transition alone carries the 0.8. Scales multiply down the tree, so
    // scenes keeping their own would be drawn at 0.8 * 0.8 = 0.64.
    EXPECT_EQ(firstRaw->scaleX(), 1.0f);
    EXPECT_EQ(firstRaw->scaleY(), 1.0f);
    EXPECT_EQ(secondRaw->scaleY(), 1.0f);
    squeeze = 0.6f;  // the host asks for a strip while the transition plays
    // Reaches frame 30, the hand-over. The source is asked again there, so the scene gets 0.6 and
    // not the 0.8 it was made with.
    h.frames(29);
    ASSERT_EQ(h.director().runningScene(), secondRaw);
    EXPECT_EQ(secondRaw->scaleX(), 1.0f);
    EXPECT_EQ(secondRaw->scaleY(), 0.6f) << "the squeeze at hand-over";
}

TEST_F(DirectorTest, ShutdownAndResetDropEverything) {
    // The node gets a timer, an action and a listener, so that shutdown has something to drop in
    // each of these places.
    auto* node = a.raw->addChild(std::make_unique<ProbeNode>());
    node->schedule(
        "t", [](float) {}, 1.0f);
    node->runAction(moveTo(1.0f, {1.0f, 1.0f}));
    h.director().events().addTouchListener(node, TouchListener{});
    h.director().shutdown();
    EXPECT_TRUE(a.destroyed);
    EXPECT_EQ(h.director().runningScene(), nullptr);
    EXPECT_EQ(h.director().actions().size(), 0u);
    EXPECT_EQ(h.director().events().listenerCount(), 0u);
    h.frames(5);  // nothing to run
}

TEST_F(DirectorTest, ShutdownDuringATransitionDropsBothScenes) {
    h.director().replaceScene(FadeTransition::create(0.5f, std::move(b.scene)));
    // Early in the fade the transition holds both scenes, so dropping it has to release the pair.
    h.frames(5);
    h.director().shutdown();
    EXPECT_TRUE(a.destroyed);
    EXPECT_TRUE(b.destroyed);
}

}  // namespace
}  // namespace rs
