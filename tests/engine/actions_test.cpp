/*
 * Runs actions on a node frame by frame and compares node values, call order and running counts
 * with figures worked out by hand. A harness frame is 1/60 s, so 0.1 s takes 6 frames and 0.5 s
 * takes 30. An action goes to the node through runAction, h.frames() advances it, and the node is
 * then read back. Landing on a target is checked with exact equality, points on the way with a
 * bound or a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/action.h"
#include "engine/director.h"
#include "tests/engine/probe.h"
#include "tests/support/harness.h"

namespace rs {
namespace {

using testing::Harness;
using testing::ProbeNode;

class ActionTest : public ::testing::Test {
protected:
    Harness h;
    // Members initialise in declaration order: the harness comes first, then the layer, then the
    // child added to it. Moving node above layer would make its initialiser read an unset pointer.
    Layer* layer = testing::runLayerScene();
    ProbeNode* node = layer->addChild(std::make_unique<ProbeNode>());
};

TEST_F(ActionTest, MoveToLandsExactlyOnItsTargetOnTheSixthFrame) {
    // Targets like the screen-point formula gives: not representable sums of steps.
    const Vec2 from{(576.0f / 768.0f) * 133.0f, (1024.0f / 1024.0f) * 611.0f};
    const Vec2 to{(576.0f / 768.0f) * 281.0f, (1024.0f / 1024.0f) * 611.0f};
    node->setPosition(from);
    node->runAction(moveTo(0.1f, to));
    h.frames(5);
    // x runs from 99.75 to 210.75, so after five of the six frames it is near 192.25: under way,
    // not there yet.
    EXPECT_NE(node->position(), to);
    EXPECT_GT(node->positionX(), from.x);
    h.frames(1);
    EXPECT_EQ(node->position(), to);  // exact equality: balls are found this way
    EXPECT_EQ(node->runningActionCount(), 0u);
}

TEST_F(ActionTest, ActionStartedInUpdateFirstAdvancesNextFrame) {
    const Vec2 to{0.3f, 700.7f};
    std::uint64_t startFrame = 0;
    node->onUpdate = [&](float) {
        // The probe's counter already reads 1 in its first update. Without this check a new move
        // would start on each frame.
        if (node->updates == 1) {
            startFrame = h.director().frameCount();
            node->runAction(moveTo(0.1f, to));
        }
    };
    node->scheduleUpdate();
    h.frames(1);
    EXPECT_EQ(node->position(), (Vec2{0.0f, 0.0f}));
    h.frames(5);
    EXPECT_NE(node->position(), to);
    h.frames(1);
    EXPECT_EQ(node->position(), to);
    // The count read inside the first frame does not include that frame yet, so 1 + 5 + 1 frames
    // later it is 7 higher: one frame to start the move and six to play it.
    EXPECT_EQ(h.director().frameCount(), startFrame + 7);
}

TEST_F(ActionTest, TweensLandExactlyOnTheirTargets) {
    node->setScale(0.37f);
    node->setRotation(10.0f);
    node->setOpacity(3);
    node->runAction(scaleTo(0.2f, 0.9f * 0.37f, 1.1f));
    node->runAction(rotateTo(0.3f, -33.3f));
    node->runAction(fadeTo(0.5f, 200));
    EXPECT_EQ(node->runningActionCount(), 3u);
    // The three tweens run side by side for 12, 18 and 30 frames, so 30 frames see the longest one
    // out and leave the shorter ones resting on their targets.
    h.frames(30);
    EXPECT_EQ(node->scaleX(), 0.9f * 0.37f);
    EXPECT_EQ(node->scaleY(), 1.1f);
    EXPECT_EQ(node->rotation(), -33.3f);
    EXPECT_EQ(node->opacity(), 200);
    EXPECT_EQ(node->runningActionCount(), 0u);
}

TEST_F(ActionTest, RotateToTurnsTheShortWay) {
    struct Case {
        float from;
        float to;
        float halfway;
    };
    // The turn is taken modulo 360. From 350 to 10 the difference of -340 becomes +20, so halfway
    // is 360; from 10 to 350 it becomes -20, so halfway is 0.
    for (const Case c : {Case{0.0f, 20.0f, 10.0f}, Case{350.0f, 10.0f, 360.0f},
                         Case{10.0f, 350.0f, 0.0f}, Case{0.0f, -90.0f, -45.0f}}) {
        SCOPED_TRACE(c.to);
        node->setRotation(c.from);
        node->runAction(rotateTo(1.0f, c.to));
        h.frames(30);
        EXPECT_NEAR(node->rotation(), c.halfway, 0.01f);
        h.frames(30);
        // The short way from 350 ends at 370, yet the node must read 10: the last frame leaves the
        // requested angle, not the accumulated one.
        EXPECT_EQ(node->rotation(), c.to);
    }
}

TEST_F(ActionTest, RotateByAndFadesUseTheStartValues) {
    node->setRotation(30.0f);
    node->runAction(rotateBy(0.5f, 90.0f));
    node->setOpacity(255);
    node->runAction(fadeOut(0.5f));
    h.frames(15);
    EXPECT_NEAR(node->rotation(), 75.0f, 0.01f);
    // Half of 255 is 127.5, so the tolerance of 1 allows rounding either way.
    EXPECT_NEAR(node->opacity(), 128, 1);
    h.frames(15);
    EXPECT_EQ(node->rotation(), 120.0f);
    EXPECT_EQ(node->opacity(), 0);
    node->runAction(fadeIn(0.1f));
    h.frames(6);
    EXPECT_EQ(node->opacity(), 255);
}

TEST_F(ActionTest, PressAnimationSequenceHitsBothEndsOnTime) {
    node->setScale(0.75f);
    node->runAction(
        sequence(scaleTo(0.2f, 0.9f * 0.75f, 0.9f * 0.75f), scaleTo(0.2f, 0.75f, 0.75f)));
    h.frames(12);
    EXPECT_EQ(node->scaleX(), 0.9f * 0.75f);
    // Six frames into the second step, the scale is between 0.675 and 0.75. The whole sequence
    // takes 12 + 12 = 24 frames.
    h.frames(6);
    EXPECT_GT(node->scaleX(), 0.9f * 0.75f);
    EXPECT_LT(node->scaleX(), 0.75f);
    h.frames(6);
    EXPECT_EQ(node->scaleX(), 0.75f);
    EXPECT_EQ(node->runningActionCount(), 0u);
}

TEST_F(ActionTest, SequenceCallsRunWhenReachedInOrder) {
    std::string log;
    std::vector<std::unique_ptr<IntervalAction>> steps;
    steps.push_back(call([&] { log += "a"; }));
    steps.push_back(delay(0.5f));
    steps.push_back(call([&] { log += "b"; }));
    steps.push_back(call([&] { log += "c"; }));
    steps.push_back(moveTo(0.25f, {10.0f, 10.0f}));
    steps.push_back(call([&] { log += "d"; }));
    // On the timeline "a" falls at 0 s, "b" and "c" at 0.5 s (frame 30), and "d" after the 0.25 s
    // move, at frame 45. Calls take no time, so neighbouring calls run in the same frame.
    node->runAction(sequence(std::move(steps)));
    h.frames(1);
    EXPECT_EQ(log, "a");
    h.frames(28);
    EXPECT_EQ(log, "a");
    h.frames(1);
    EXPECT_EQ(log, "abc");
    h.frames(14);
    EXPECT_EQ(log, "abc");
    h.frames(1);
    EXPECT_EQ(log, "abcd");
    EXPECT_EQ(node->position(), (Vec2{10.0f, 10.0f}));
}

TEST_F(ActionTest, RepeatForeverRestartsFromTheNodesValuesEachRound) {
    node->runAction(repeatForever(sequence(rotateTo(0.5f, 20.0f), rotateTo(0.5f, -20.0f))));
    // The first round turns from 0 to 20, later ones from -20 to 20. The boundary frames must show
    // the end value of the step just finished.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        h.frames(30);
        EXPECT_EQ(node->rotation(), 20.0f);
        h.frames(30);
        EXPECT_EQ(node->rotation(), -20.0f);
    }
    EXPECT_EQ(node->runningActionCount(), 1u);
}

TEST_F(ActionTest, RepeatForeverKeepsTimeAcrossRounds) {
    int ticks = 0;
    node->runAction(repeatForever(sequence(delay(0.1f), call([&] { ++ticks; }))));
    h.frames(600);
    // 600 frames are 10 s, or 100 rounds of six frames. If rounding made each round end one frame
    // late, there would be only 85 ticks.
    EXPECT_EQ(ticks, 100);
}

TEST_F(ActionTest, TagsFindAndStopActions) {
    auto a = scaleTo(1.0f, 2.0f, 2.0f);
    a->setTag(7);
    node->runAction(std::move(a));
    Action* b = node->runAction(moveTo(1.0f, {5.0f, 5.0f}));
    b->setTag(8);
    EXPECT_EQ(node->actionByTag(8), b);
    node->stopActionsByTag(7);
    EXPECT_EQ(node->actionByTag(7), nullptr);
    EXPECT_EQ(node->runningActionCount(), 1u);
    node->stopAllActions();
    EXPECT_EQ(node->runningActionCount(), 0u);
    // A full second passes, long enough for both actions to have finished had they still been
    // running. Stopping leaves the node where it was and does not jump to the target.
    h.frames(60);
    EXPECT_EQ(node->scaleX(), 1.0f);
    EXPECT_EQ(node->position(), (Vec2{0.0f, 0.0f}));
}

TEST_F(ActionTest, ActionMayStopItselfOrRemoveItsNodeFromInside) {
    bool destroyed = false;
    auto* doomed = layer->addChild(std::make_unique<ProbeNode>(&destroyed));
    doomed->runAction(sequence(delay(0.1f), call([&] { doomed->removeFromParent(); })));
    // This second action is still running when the node removes itself in frame 6, so it has to go
    // along with the node for the final size to be 0.
    doomed->runAction(moveTo(1.0f, {100.0f, 0.0f}));
    int after = 0;
    std::vector<std::unique_ptr<IntervalAction>> steps;
    // Runs in the first frame and stops the sequence it belongs to, so the delay and the counting
    // call behind it must not happen.
    steps.push_back(call([&] { node->stopAllActions(); }));
    steps.push_back(delay(0.05f));
    steps.push_back(call([&] { ++after; }));
    node->runAction(sequence(std::move(steps)));
    h.frames(5);
    EXPECT_FALSE(destroyed);
    h.frames(1);
    EXPECT_TRUE(destroyed) << "removed from its own action, destroyed at the end of the frame";
    EXPECT_EQ(after, 0);
    EXPECT_EQ(h.director().actions().size(), 0u);
}

TEST_F(ActionTest, ActionsOfANodeNotRunningWait) {
    auto detached = std::make_unique<ProbeNode>();
    detached->runAction(moveTo(0.1f, {50.0f, 50.0f}));
    // 20 frames are more than the six the move needs, but time does not count while the node is
    // outside a running scene. Once attached, the move still takes its full six frames.
    h.frames(20);
    EXPECT_EQ(detached->position(), (Vec2{0.0f, 0.0f}));
    auto* attached = layer->addChild(std::move(detached));
    h.frames(6);
    EXPECT_EQ(attached->position(), (Vec2{50.0f, 50.0f}));
}

TEST(EaseTest, BackInOutPullsBackThenOvershoots) {
    struct Case {
        float t;
        float expected;
    };
    // s = 1.70158 * 1.525; first half ((2t)^2 ((s+1) 2t - s)) / 2, second half mirrored.
    for (const Case c :
         {Case{0.0f, 0.0f}, Case{0.1f, -0.0375186f}, Case{0.25f, -0.0996818f}, Case{0.5f, 0.5f},
          Case{0.75f, 1.0996818f}, Case{0.9f, 1.0375186f}, Case{1.0f, 1.0f}}) {
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(easeBackInOut(c.t), c.expected, 1e-5f);
    }
    for (int i = 0; i <= 100; ++i) {
        const float t = static_cast<float>(i) / 100.0f;
        // The halves mirror each other around (0.5, 0.5): at 0.25 and 0.75 the values are about
        // -0.0997 and 1.0997, which add up to 1.
        EXPECT_NEAR(easeBackInOut(t) + easeBackInOut(1.0f - t), 1.0f, 1e-5f) << t;
    }
    EXPECT_EQ(easeLinear(0.3f), 0.3f);
}

TEST_F(ActionTest, EasedMoveOvershootsAndStillLandsExactly) {
    node->setPosition(100.0f, 0.0f);
    node->runAction(eased(moveTo(1.0f, {200.0f, 0.0f}), easeBackInOut));
    float lowest = 100.0f;
    float highest = 100.0f;
    // 59 of the 60 frames are sampled, leaving the last for the exact check. Over a distance of
    // 100, frame 15 is near x = 90.03 and frame 45 near 209.97, outside the range on both sides.
    for (int i = 0; i < 59; ++i) {
        h.frames(1);
        lowest = std::min(lowest, node->positionX());
        highest = std::max(highest, node->positionX());
    }
    EXPECT_LT(lowest, 100.0f);
    EXPECT_GT(highest, 200.0f);
    h.frames(1);
    EXPECT_EQ(node->positionX(), 200.0f);
}

}  // namespace
}  // namespace rs
