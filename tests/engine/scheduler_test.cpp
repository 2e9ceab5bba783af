/*
 * Pins down the exact frame on which timers and per-frame updates run, and what happens when they
 * are changed, removed or paused on the way. Each test schedules callbacks on a layer of a running
 * scene, or on nodes under it, lets the harness step the Director frame by frame, and counts the
 * calls. One frame lasts 1/60 s, so a delay of 0.5 s is 30 frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director.h"
#include "tests/engine/probe.h"
#include "tests/support/harness.h"

namespace rs {
namespace {

using testing::Harness;
using testing::ProbeNode;

// The order of the members matters: they are built from top to bottom, and the harness has to be
// ready before the scene is handed to the Director. The scene owns the layer, so the pointer is
// for use only.
class SchedulerTest : public ::testing::Test {
protected:
    Harness h;
    Layer* layer = testing::runLayerScene();
};

TEST_F(SchedulerTest, ReschedulingAPendingOneShotRunsItOnceAfterTheNewDelay) {
    int runs = 0;
    layer->scheduleOnce(
        "Player_Resume", [&](float) { ++runs; }, 0.2f);
    h.frames(6);  // 0.1 s in: a second move asks again
    layer->scheduleOnce(
        "Player_Resume", [&](float) { ++runs; }, 0.2f);
    // The second wait starts at frame 6 and needs 12 frames, so it ends at frame 18. These frames
    // lead up to 17 and pass frame 12, where the first wait would have fired.
    h.frames(11);
    EXPECT_EQ(runs, 0) << "the first wait was replaced, not kept";
    h.frames(1);
    EXPECT_EQ(runs, 1);
    h.frames(60);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(layer->isScheduled("Player_Resume"));
}

// The expected frame is the delay times 60. The waited time is a sum of rounded floats, so the
// test also guards against a timer that fires one frame late because the sum falls just short.
TEST_F(SchedulerTest, OneShotFiresOnTheFrameItsDelayIsReached) {
    struct Case {
        float delay;
        int frame;
    };
    for (const Case c : {Case{0.1f, 6}, Case{0.2f, 12}, Case{0.5f, 30}, Case{1.0f, 60}}) {
        SCOPED_TRACE(c.delay);
        int fired = 0;
        layer->scheduleOnce(
            "t", [&](float) { ++fired; }, c.delay);
        h.frames(c.frame - 1);
        EXPECT_EQ(fired, 0);
        h.frames(1);
        EXPECT_EQ(fired, 1);
    }
}

TEST_F(SchedulerTest, OneSecondRepeatingTimerFires60TimesIn3600Frames) {
    std::vector<std::uint64_t> fireFrames;
    layer->schedule(
        "Timer", [&](float) { fireFrames.push_back(h.director().frameCount()); }, 1.0f);
    const std::uint64_t start = h.director().frameCount();
    h.frames(3600);
    ASSERT_EQ(fireFrames.size(), 60u);
    // Exactly every 60th frame: the remainder carries over, nothing drifts.
    for (std::size_t i = 0; i < fireFrames.size(); ++i) {
        // The count goes up after the timers have run, so the first fire, in the 60th frame, sees
        // start + 59.
        EXPECT_EQ(fireFrames[i], start + 60 * (i + 1) - 1) << "fire " << i;
    }
}

TEST_F(SchedulerTest, TimerOfANodeNotYetRunningCountsFromItsEntry) {
    auto node = std::make_unique<ProbeNode>();
    int fired = 0;
    node->scheduleOnce(
        "later", [&](float) { ++fired; }, 0.5f);
    // Two seconds pass, four times the delay, while the node is outside the scene. None of it may
    // count towards its timer.
    h.frames(120);
    EXPECT_EQ(fired, 0);
    layer->addChild(std::move(node));
    h.frames(29);
    EXPECT_EQ(fired, 0);
    h.frames(1);
    EXPECT_EQ(fired, 1);
}

TEST_F(SchedulerTest, RemovedNodeStopsItsTimersAndUpdates) {
    auto* node = layer->addChild(std::make_unique<ProbeNode>());
    int fired = 0;
    // An interval of zero fires once in each frame.
    node->schedule(
        "tick", [&](float) { ++fired; }, 0.0f);
    node->scheduleUpdate();
    h.frames(3);
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(node->updates, 3);
    // The parent owns the node, so after this call the pointer is not used again and only the
    // local counter is checked.
    node->removeFromParent();
    h.frames(3);
    EXPECT_EQ(fired, 3);
}

// Both callbacks change the very entry that is running, so the scheduler must cope with an entry
// being removed or replaced in the middle of its own call.
TEST_F(SchedulerTest, CallbacksMayUnscheduleOrRearmThemselves) {
    int selfStops = 0;
    int rearmed = 0;
    layer->schedule(
        "stop",
        [&](float) {
            ++selfStops;
            layer->unschedule("stop");
        },
        0.0f);
    // A one-shot that schedules itself again from inside: runs again after the new delay.
    std::function<void(float)> again = [&](float) {
        ++rearmed;
        if (rearmed < 3) layer->scheduleOnce("again", again, 0.1f);
    };
    layer->scheduleOnce("again", again, 0.1f);
    h.frames(6);
    EXPECT_EQ(rearmed, 1);
    // The new wait begins after the frame that set it, so the runs come at frames 6, 12 and 18.
    // The third does not rearm.
    h.frames(6);
    EXPECT_EQ(rearmed, 2);
    h.frames(60);
    EXPECT_EQ(rearmed, 3);
    EXPECT_EQ(selfStops, 1);
}

TEST_F(SchedulerTest, EntriesAddedDuringAFrameStartNextFrame) {
    std::vector<std::string> order;
    auto* a = layer->addChild(std::make_unique<ProbeNode>());
    auto* b = layer->addChild(std::make_unique<ProbeNode>());
    a->onUpdate = [&](float) {
        order.push_back("a");
        // True only in the first call, since the list keeps growing; b is therefore scheduled
        // once, from inside a running frame.
        if (order.size() == 1) {
            b->scheduleUpdate();
            b->scheduleOnce(
                "b-timer", [&](float) { order.push_back("b-timer"); }, 0.0f);
        }
    };
    b->onUpdate = [&](float) { order.push_back("b"); };
    a->scheduleUpdate();
    h.frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"a"}));
    h.frames(1);
    // Updates in scheduling order, then timers.
    EXPECT_EQ(order, (std::vector<std::string>{"a", "a", "b", "b-timer"}));
}

TEST_F(SchedulerTest, TimersFireInSchedulingOrderAndRearmingKeepsThePlace) {
    std::string order;
    layer->schedule(
        "x", [&](float) { order += "x"; }, 0.5f);
    layer->schedule(
        "y", [&](float) { order += "y"; }, 0.5f);
    layer->schedule(
        "x", [&](float) { order += "X"; }, 0.5f);  // re-armed: new function
    h.frames(30);
    // Scheduling x again swaps its function but leaves it ahead of y. A new entry at the end would
    // have given "yX".
    EXPECT_EQ(order, "Xy");
}

// The killer was scheduled first and so runs first. The victim's timer is due in that same frame
// and must be skipped though its node has just gone.
TEST_F(SchedulerTest, NodeDestroyedByAnotherTimerIsNotCalled) {
    auto* victim = layer->addChild(std::make_unique<ProbeNode>());
    int victimRuns = 0;
    layer->schedule(
        "killer",
        [&](float) {
            if (victim != nullptr) victim->removeFromParent();
            // The timer repeats, so the pointer is cleared to keep later frames from using a
            // destroyed node.
            victim = nullptr;
        },
        0.0f);
    victim->schedule(
        "victim", [&](float) { ++victimRuns; }, 0.0f);
    h.frames(5);
    EXPECT_EQ(victimRuns, 0);
}

// Pausing holds back game time but not frames: the renderer must gain 30 drawn frames while the
// timer and the move stand still.
TEST_F(SchedulerTest, PauseStopsTimersAndActionsButDrawingGoesOn) {
    int fired = 0;
    layer->schedule(
        "t", [&](float) { ++fired; }, 0.0f);
    auto* sprite = layer->addChild(std::make_unique<Sprite>("missing.png"));
    sprite->runAction(moveTo(1.0f, {600.0f, 0.0f}));
    h.frames(10);
    const Vec2 before = sprite->position();
    const int drawn = h.renderer().frames();
    h.director().pause();
    h.frames(30);
    EXPECT_EQ(fired, 10);
    EXPECT_EQ(sprite->position(), before);
    EXPECT_EQ(h.renderer().frames(), drawn + 30);
    h.director().resume();
    h.frames(1);
    EXPECT_EQ(fired, 11);
    EXPECT_GT(sprite->positionX(), before.x);
}

TEST_F(SchedulerTest, StoppedLoopRunsNothingAndDoesNotCatchUp) {
    int fired = 0;
    layer->schedule(
        "second", [&](float) { ++fired; }, 1.0f);
    h.frames(30);
    const std::uint64_t frames = h.director().frameCount();
    const int drawn = h.renderer().frames();
    h.director().stopAnimation();
    EXPECT_FALSE(h.director().isAnimating());
    // Unlike a pause, a stopped loop does not even draw or count frames.
    h.frames(600);
    EXPECT_EQ(h.director().frameCount(), frames);
    EXPECT_EQ(h.renderer().frames(), drawn);
    EXPECT_EQ(fired, 0);
    h.director().startAnimation();
    // The caller measured a long pause; the first frame still counts one interval.
    h.director().step(120.0f);
    EXPECT_EQ(fired, 0);
    // The timer had 30 frames before the stop and one from the long step, so these 28 bring it to
    // 59, and the next one fires it. Had the 120 seconds counted, it would have fired at once.
    h.frames(28);
    EXPECT_EQ(fired, 0);
    h.frames(1);
    EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace rs
