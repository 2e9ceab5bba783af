/*
 * Drives the scene graph and its geometry through small scenes and checks the results: order of
 * drawing, transforms and bounding boxes, the life of nodes, sizes, draw items and centred
 * fitting. Most tests hang nodes under one running layer, step whole frames through the harness,
 * then read what the renderer recorded for the last frame. addChild takes the node over and hands
 * back a plain pointer, so the pointers in the tests stay good only while the tree, or the frame
 * that removed the node, still holds it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/director.h"
#include "engine/sprite.h"
#include "tests/engine/fit_cases.h"
#include "tests/engine/probe.h"
#include "tests/support/harness.h"

namespace rs {
namespace {

using testing::Harness;
using testing::ProbeNode;

// The harness is declared before the layer because members are built in that order and the layer's
// scene needs a running director. The picture sizes are registered in the constructor body, after
// both, which is early enough since sprites are only made inside the tests.
class NodeTest : public ::testing::Test {
protected:
    NodeTest() {
        h.images().setSize("box.png", {100.0f, 50.0f});
        h.images().setSize("big.png", {300.0f, 200.0f});
    }
    Harness h;  // 1080x1920: visible 576x1024
    Layer* layer = testing::runLayerScene();
};

TEST_F(NodeTest, ChildrenDrawByZOrderThenArrivalWithNegativeZUnderTheParent) {
    auto* parent = layer->addChild(std::make_unique<Sprite>("big.png"));
    auto* a = parent->addChild(std::make_unique<Sprite>("box.png"), 0);
    auto* b = parent->addChild(std::make_unique<Sprite>("box.png"), 0);
    auto* under = parent->addChild(std::make_unique<Sprite>("box.png"), -1);
    auto* top = parent->addChild(std::make_unique<Sprite>("box.png"), 1);
    auto* c = parent->addChild(std::make_unique<Sprite>("box.png"), 0);
    h.frames(1);
    EXPECT_EQ(testing::drawnNodes(h.renderer()),
              (std::vector<const Node*>{under, parent, a, b, c, top}));

    // Setting the z it already has still counts as a new arrival, so the call is not a no-op:
    // among the three nodes at 0 the order goes from a, b, c to b, c, a.
    a->setLocalZOrder(0);  // same z again: it re-arrives, so it now draws above b and c
    h.frames(1);
    EXPECT_EQ(testing::drawnNodes(h.renderer()),
              (std::vector<const Node*>{under, parent, b, c, a, top}));
    EXPECT_EQ(parent->children(), (std::vector<Node*>{under, b, c, a, top}));

    // Two changes are read from one frame: top drops out of the drawing though it is still a
    // child, and b at -5 moves ahead of under at -1, both beneath the parent.
    top->setVisible(false);
    b->setLocalZOrder(-5);
    h.frames(1);
    EXPECT_EQ(testing::drawnNodes(h.renderer()),
              (std::vector<const Node*>{b, under, parent, c, a}));
}

TEST_F(NodeTest, InvisibleNodeHidesItsSubtree) {
    auto* parent = layer->addChild(std::make_unique<Sprite>("big.png"));
    parent->addChild(std::make_unique<Sprite>("box.png"));
    parent->setVisible(false);
    h.frames(1);
    EXPECT_TRUE(h.renderer().lastFrame().empty());
}

// The picture is 100 x 50 and sits at (200, 300). With a centred anchor the plain box starts at
// 200 - 50 = 150 and 300 - 25 = 275. Scale applies before rotation: scaled by 2 in x and then
// turned a quarter, 200 x 50 becomes 50 wide and 200 high, starting at (175, 200). A negative
// scale mirrors the picture but must still give a box of positive size.
TEST_F(NodeTest, BoundingBoxFollowsScaleAndRotation) {
    struct Case {
        const char* name;
        Vec2 anchor;
        float sx, sy, degrees;
        Rect expected;
    };
    const float diagonal = 150.0f * std::sqrt(0.5f);  // (100 + 50) * cos 45
    const Case cases[] = {
        {"plain", {0.5f, 0.5f}, 1, 1, 0, {{150, 275}, {100, 50}}},
        {"scaled", {0.5f, 0.5f}, 2, 3, 0, {{100, 225}, {200, 150}}},
        {"flipped", {0.5f, 0.5f}, -1, 1, 0, {{150, 275}, {100, 50}}},
        {"quarter_turn", {0.5f, 0.5f}, 1, 1, 90, {{175, 250}, {50, 100}}},
        {"quarter_turn_scaled", {0.5f, 0.5f}, 2, 1, 90, {{175, 200}, {50, 200}}},
        {"eighth_turn",
         {0.5f, 0.5f},
         1,
         1,
         45,
         {{200 - diagonal / 2, 300 - diagonal / 2}, {diagonal, diagonal}}},
        // Clockwise about the bottom-left corner: the box swings below the position.
        {"corner_anchor_quarter_turn", {0.0f, 0.0f}, 1, 1, 90, {{200, 200}, {50, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* s = layer->addChild(std::make_unique<Sprite>("box.png"));
        s->setPosition(200.0f, 300.0f);
        s->setAnchorPoint(c.anchor);
        s->setScale(c.sx, c.sy);
        s->setRotation(c.degrees);
        const Rect box = s->boundingBox();
        EXPECT_NEAR(box.minX(), c.expected.minX(), 1e-3f);
        EXPECT_NEAR(box.minY(), c.expected.minY(), 1e-3f);
        EXPECT_NEAR(box.size.width, c.expected.size.width, 1e-3f);
        EXPECT_NEAR(box.size.height, c.expected.size.height, 1e-3f);
    }
}

TEST(NodeTransformTest, ToNodeSpaceInvertsTheWholeChainIncludingTheSqueeze) {
    Harness squeezed;
    squeezed.images().setSize("big.png", {300.0f, 200.0f});
    // The source has to be in place before the scene is made, because a scene takes the squeeze as
    // its vertical scale when it is constructed.
    squeezed.director().setSqueezeSource([] { return 0.8f; });
    auto scene = std::make_unique<Scene>();
    auto* l = scene->addChild(std::make_unique<Layer>());
    auto* parent = l->addChild(std::make_unique<Sprite>("big.png"));
    squeezed.images().setSize("box.png", {100.0f, 50.0f});
    auto* child = parent->addChild(std::make_unique<Sprite>("box.png"));
    parent->setPosition(288.0f, 512.0f);
    parent->setScale(1.5f);
    parent->setRotation(30.0f);
    child->setPosition(10.0f, 20.0f);
    child->setScale(0.5f, 2.0f);
    squeezed.director().runWithScene(std::move(scene));

    // Two opposite corners of the box and one point outside it go out to world space and back. The
    // parent's turn combined with the child's uneven scale means an inverse taken in the wrong
    // order would not return the same point.
    for (Vec2 local : {Vec2{0.0f, 0.0f}, Vec2{100.0f, 50.0f}, Vec2{37.5f, -12.0f}}) {
        const Vec2 world = child->toWorldSpace(local);
        const Vec2 back = child->toNodeSpace(world);
        EXPECT_NEAR(back.x, local.x, 1e-3f);
        EXPECT_NEAR(back.y, local.y, 1e-3f);
    }
    // The scene hangs from the top centre: its top edge stays put, the rest moves up.
    EXPECT_EQ(l->toWorldSpace({0.0f, 1024.0f}), (Vec2{0.0f, 1024.0f}));
    // The bottom edge is 1024 below the hanging point; squeezed by 0.8 that is 819.2, so it lands
    // at 1024 - 819.2 = 204.8.
    const Vec2 bottom = l->toWorldSpace({0.0f, 0.0f});
    EXPECT_NEAR(bottom.y, 1024.0f * 0.2f, 1e-3f);
}

TEST_F(NodeTest, NewScenesAndLayersTakeTheVisibleArea) {
    // The squeeze shows up only as the scene's vertical scale; its content size remains the full
    // 576 x 1024. A layer takes the same size but no squeeze of its own, otherwise the two would
    // multiply.
    h.director().setSqueezeSource([] { return 0.75f; });
    Scene scene;
    EXPECT_EQ(scene.anchorPoint(), (Vec2{0.5f, 1.0f}));
    EXPECT_EQ(scene.position(), (Vec2{288.0f, 1024.0f}));
    EXPECT_EQ(scene.contentSize(), (Size{576.0f, 1024.0f}));
    EXPECT_EQ(scene.scaleX(), 1.0f);
    EXPECT_EQ(scene.scaleY(), 0.75f);
    Layer l;
    EXPECT_EQ(l.anchorPoint(), (Vec2{0.0f, 0.0f}));
    EXPECT_EQ(l.position(), (Vec2{0.0f, 0.0f}));
    EXPECT_EQ(l.contentSize(), (Size{576.0f, 1024.0f}));
}

TEST_F(NodeTest, LayerSetUpFailsOnlyWhenAskedTo) {
    Layer l;
    // The request is made on the class, not on one layer, and each setUp call uses up one failure.
    // Both are spent here, so the third call succeeds.
    Layer::failNextSetUps(2);
    EXPECT_FALSE(l.setUp());
    EXPECT_FALSE(l.setUp());
    EXPECT_TRUE(l.setUp());
    EXPECT_TRUE(l.setUp());
}

TEST_F(NodeTest, EnterAndExitReachTheWholeSubtree) {
    auto* parent = layer->addChild(std::make_unique<ProbeNode>());
    EXPECT_TRUE(parent->isRunning());
    EXPECT_EQ(parent->enters, 1);
    auto* child = parent->addChild(std::make_unique<ProbeNode>());
    EXPECT_TRUE(child->isRunning());
    // The checks below still read both nodes after the removal. That works because no frame is run
    // in between, and a removed node is only destroyed at the end of a frame.
    parent->removeFromParent();
    EXPECT_FALSE(parent->isRunning());
    EXPECT_FALSE(child->isRunning());
    EXPECT_EQ(parent->exits, 1);
    EXPECT_EQ(child->exits, 1);
    EXPECT_EQ(layer->childCount(), 0u);
}

TEST_F(NodeTest, NodeRemovedFromItsOwnCallbackIsDestroyedAtTheEndOfTheFrame) {
    bool destroyed = false;
    bool childDestroyed = false;
    auto* node = layer->addChild(std::make_unique<ProbeNode>(&destroyed));
    node->addChild(std::make_unique<ProbeNode>(&childDestroyed));
    int laterRuns = 0;
    // The one-shot timer is scheduled before the repeating one, so in the sixth frame it fires
    // first and removes the node. The repeating timer has then run in frames one to five only,
    // which gives the count of 5.
    node->scheduleOnce(
        "bye",
        [&](float) {
            node->removeFromParent();
            EXPECT_FALSE(destroyed) << "still alive inside its own callback";
            EXPECT_EQ(node->parent(), nullptr);
        },
        0.1f);
    node->schedule(
        "later", [&](float) { ++laterRuns; }, 0.0f);
    h.frames(6);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(childDestroyed);
    EXPECT_EQ(laterRuns, 5) << "timers after the removing one in the same frame do not run";
    EXPECT_EQ(h.director().actions().size(), 0u);
}

TEST_F(NodeTest, ChildByTagAndOwnership) {
    auto* a = layer->addChild(std::make_unique<Node>());
    a->setTag(100);
    auto* b = layer->addChild(std::make_unique<Node>());
    b->setTag(200);
    EXPECT_EQ(layer->childByTag(200), b);
    EXPECT_EQ(layer->childByTag(300), nullptr);
    EXPECT_EQ(b->parent(), layer);
}

TEST_F(NodeTest, SpriteAndLabelSizesComeFromTheBackends) {
    Sprite s("box.png");
    EXPECT_EQ(s.contentSize(), (Size{100.0f, 50.0f}));
    EXPECT_EQ(s.anchorPoint(), (Vec2{0.5f, 0.5f}));
    s.setPicture("big.png");
    EXPECT_EQ(s.contentSize(), (Size{300.0f, 200.0f}));
    Label label("font.otf", 40.0f, "abc");
    // The harness measures text as 0.55 of the font size per character and 1.2 of it in height:
    // "abc" at 40 is 66 wide and 48 high, and six characters make 132.
    EXPECT_FLOAT_EQ(label.contentSize().width, 3 * 0.55f * 40.0f);
    EXPECT_FLOAT_EQ(label.contentSize().height, 1.2f * 40.0f);
    label.setText("abcdef");
    EXPECT_FLOAT_EQ(label.contentSize().width, 6 * 0.55f * 40.0f);
}

TEST_F(NodeTest, DrawItemsCarryTintOpacityAndTheWorldTransform) {
    auto* s = layer->addChild(std::make_unique<Sprite>("box.png"));
    s->setPosition(100.0f, 100.0f);
    s->setColor({10, 20, 30});
    s->setOpacity(40);
    auto* label = layer->addChild(std::make_unique<Label>("font.otf", 20.0f, "hi"));
    h.frames(1);
    const auto& items = h.renderer().lastFrame();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].kind, DrawItem::Kind::Image);
    EXPECT_EQ(items[0].content, "box.png");
    EXPECT_EQ(items[0].tint, (Color4{10, 20, 30, 40}));
    // The item's origin is the picture's bottom-left corner: position (100, 100) less half of 100
    // x 50 gives (50, 75).
    EXPECT_EQ(items[0].world.apply({0.0f, 0.0f}), (Vec2{50.0f, 75.0f}));
    EXPECT_EQ(items[1].kind, DrawItem::Kind::Text);
    EXPECT_EQ(items[1].node, label);
    EXPECT_EQ(items[1].content, "hi");
}

TEST(GeometryTest, AffineInverseAndRectContains) {
    // The determinant is 2 * 3 - 1 * -1 = 7, so an inverse exists, and unequal off-diagonal terms
    // would reveal a swapped b and c.
    Affine t;
    t.a = 2.0f;
    t.b = 1.0f;
    t.c = -1.0f;
    t.d = 3.0f;
    t.tx = 5.0f;
    t.ty = -7.0f;
    const Affine round = t.inverse() * t;
    EXPECT_NEAR(round.a, 1.0f, 1e-6f);
    EXPECT_NEAR(round.b, 0.0f, 1e-6f);
    EXPECT_NEAR(round.c, 0.0f, 1e-6f);
    EXPECT_NEAR(round.d, 1.0f, 1e-6f);
    EXPECT_NEAR(round.tx, 0.0f, 1e-5f);
    EXPECT_NEAR(round.ty, 0.0f, 1e-5f);

    const Rect r{{0.0f, 0.0f}, {10.0f, 5.0f}};
    EXPECT_TRUE(r.contains({10.0f, 5.0f}));  // edges count
    EXPECT_FALSE(r.contains({10.01f, 0.0f}));
}

TEST(GeometryTest, FitCentredCoversTheOutputToItsEdges) {
    for (const testing::FitCase& c : testing::kFitCases) {
        const PixelRect p =
            fitCentred(testing::kFitWidth, testing::kFitHeight, c.outWidth, c.outHeight);
        const std::string where = std::to_string(c.outWidth) + " x " + std::to_string(c.outHeight);
        EXPECT_EQ(p, c.want) << where << ": " << p.x << ", " << p.y << ", " << p.width << " x "
                             << p.height;
        // An empty rectangle lies at 0, 0 whatever the output, so the symmetry checks below cannot
        // hold for it.
        if (p.width == 0) continue;
        // As far from the left as from the right, and from the top as from the bottom.
        EXPECT_EQ(p.x, c.outWidth - p.x - p.width) << where;
        EXPECT_EQ(p.y, c.outHeight - p.y - p.height) << where;
    }
    EXPECT_EQ(fitCentred(0, 1920, 600, 600), PixelRect{});
    // Wider than high: the same both ways round.
    EXPECT_EQ(fitCentred(1920, 1080, 1080, 607), (PixelRect{0, 0, 1080, 607}));
    // The table's 1920 x 1080 case with the axes swapped: 607.5 high, widened to 608 to cover both
    // part pixels, with 656 left above and below.
    EXPECT_EQ(fitCentred(1920, 1080, 1080, 1920), (PixelRect{0, 656, 1080, 608}));
}

}  // namespace
}  // namespace rs
