#include <ostream>
#include <string>
#include <utility>

#include "engine/director.h"
#include "game/app/globals.h"
#include "game/menu/hello_world.h"
#include "tests/game/puzzle_fixture.h"

namespace rs::game::testing {
namespace {

using rules::Swipe;

class TouchTest : public PuzzleTest {};

TEST_F(TouchTest, FirstTapOnlyRemovesTheOverlayAndStartsTheClock) {
    open();
    // Even a tap on the home button presses nothing.
    h().tap(s().Home_Btn->position());
    EXPECT_EQ(s().Tap_To_Play->position(), s().screenPoint(5000, 5000));
    EXPECT_EQ(s().Tap_To_Play->parent(), &s()) << "the overlay only moves away";
    EXPECT_EQ(s().Game_Started, 1);
    EXPECT_EQ(s().Touch_Enabled, 1);
    EXPECT_TRUE(s().isScheduled("Timer"));
    EXPECT_EQ(s().Touched_Slot, 0);
    EXPECT_FALSE(s().Swipe_Armed);
    EXPECT_FALSE(h().director().isSceneChangePending());
    EXPECT_TRUE(newEffects().empty());
}

TEST_F(TouchTest, FirstTouchOnABallSelectsAndMovesNothing) {
    open();
    swipeSlot(1, Swipe::Left);
    h().frames(kSlideFrames);
    EXPECT_EQ(s().Game_Started, 1);
    EXPECT_EQ(s().Touched_Slot, 0);
    EXPECT_EQ(s().Move_Count, 0);
    EXPECT_EQ(ballAt(0), 0);
}

TEST_F(TouchTest, TouchLocationFollowsEveryTouchEvenAfterTheGame) {
    open();
    const rs::Vec2 point = s().screenPoint(300, 900);
    down(point);
    EXPECT_EQ(s().Touch_Location, point);
    s().Game_State = 1000;
    const rs::Vec2 other = s().screenPoint(200, 100);
    moveTo(other);
    EXPECT_EQ(s().Touch_Location, other);
    up(point);
    EXPECT_EQ(s().Touch_Location, point);
}

class SlotCodeTest : public TouchTest, public ::testing::WithParamInterface<int> {};

TEST_P(SlotCodeTest, TouchingASlotWritesItsCodeAndLiftingClearsIt) {
    open();
    startGame();
    const int index = GetParam();
    down(s().slotPoint(index));
    EXPECT_EQ(s().Touched_Slot, index == 0 ? 100 : index);
    EXPECT_TRUE(s().Swipe_Armed);
    EXPECT_EQ(s().Touch_Begin, s().slotPoint(index));
    EXPECT_EQ(s().Touch_Now, s().slotPoint(index));
    up(s().slotPoint(index));
    EXPECT_EQ(s().Touched_Slot, 0);
    EXPECT_FALSE(s().Swipe_Armed);
}

INSTANTIATE_TEST_SUITE_P(AllSlots, SlotCodeTest, ::testing::Range(0, 35));

TEST_F(TouchTest, OverlapsGoToTheLowerIndexAndLinesHaveTheirCodes) {
    open(768, 1024, [](rs::testing::Harness& h) { h.images().setSize("Line_Cut.png", {20, 540}); });
    startGame();
    // The shared edge of the squares of slots 1 and 2 (x 234).
    down({234, 600});
    EXPECT_EQ(s().Touched_Slot, 1);
    up({234, 600});

    for (const auto& [line, code] :
         {std::pair{s().Cut_Line_Left, 500}, std::pair{s().Cut_Line_Right, 600}}) {
        const rs::Vec2 onLine = linePoint(line);
        for (int j = 0; j < 35; ++j)
            ASSERT_FALSE(s().Hide_Square[j]->boundingBox().contains(onLine));
        down(onLine);
        EXPECT_EQ(s().Touched_Slot, code);
        up(onLine);
    }

    // Nothing under the finger: nothing selected, the swipe armed all the same.
    down(s().screenPoint(384, 700));
    EXPECT_EQ(s().Touched_Slot, 0);
    EXPECT_TRUE(s().Swipe_Armed);
    up(s().screenPoint(384, 700));
}

TEST_F(TouchTest, ASquareWinsOverACutLine) {
    open(768, 1024, [](rs::testing::Harness& h) {
        h.images().setSize("Line_Cut.png", {120, 520});
    });
    startGame();
    ASSERT_TRUE(s().Cut_Line_Left->boundingBox().contains(s().slotPoint(14)));
    down(s().slotPoint(14));
    EXPECT_EQ(s().Touched_Slot, 14);
}

TEST_F(TouchTest, ButtonsAreTestedBeforeSquares) {
    open(768, 1024, [](rs::testing::Harness& h) {
        h.images().setSize("GameOver_Home.png", {300, 400});
    });
    startGame();
    // Square 30 (row 5, column 2, at 284, 200) lies inside the big home button.
    ASSERT_TRUE(s().Home_Btn->boundingBox().contains(s().slotPoint(30)));
    down(s().slotPoint(30));
    EXPECT_EQ(s().Touched_Slot, 0);
    EXPECT_TRUE(h().director().isSceneChangePending());
}

struct ButtonCase {
    bool home;
    int music;
};

void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << (c.home ? "home" : "replay") << ", MUSIC " << c.music;
}

class ButtonTest : public TouchTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonTest, PressClicksAnimatesAndLeavesThroughAHalfSecondFade) {
    open();
    startGame();
    MUSIC = GetParam().music;
    newEffects();
    rs::Sprite* button = GetParam().home ? s().Home_Btn : s().Replay_Btn;
    down(button->position());
    // The scene change is asked for in the same call, with no wait for the animation.
    EXPECT_TRUE(h().director().isSceneChangePending());
    EXPECT_TRUE(s().Swipe_Armed) << "a press arms a swipe as any touch does";
    EXPECT_EQ(newEffects(),
              MUSIC == 1 ? std::vector<std::string>{"Button.mp3"} : std::vector<std::string>{});
    h().frames(12);  // the press takes 0.2 s down and 0.2 s back
    EXPECT_FLOAT_EQ(button->scaleX(), 0.9f * 0.75f);
    EXPECT_FLOAT_EQ(button->scaleY(), 0.9f);
    EXPECT_TRUE(h().director().inTransition());
    h().frames(12);
    EXPECT_FLOAT_EQ(button->scaleX(), 0.75f);
    h().frames(10);
    ASSERT_FALSE(h().director().inTransition());
    if (GetParam().home) {
        EXPECT_NE(runningLayer<HelloWorld>(), nullptr);
    } else {
        Play_Screen* next = runningLayer<Play_Screen>();
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->Move_Count, 0);
        EXPECT_EQ(next->Game_Started, 0);
        EXPECT_EQ(next->Time_Label->text(), "00:00");
    }
}

INSTANTIATE_TEST_SUITE_P(HomeAndReplay, ButtonTest,
                         ::testing::Values(ButtonCase{true, 1}, ButtonCase{true, 0},
                                           ButtonCase{false, 1}, ButtonCase{false, 0}));

TEST_F(TouchTest, ReplayKeepsTheRunningScreenWhenTheNewOneCannotBeBuilt) {
    open();
    startGame();
    rs::Layer::failNextSetUps(1);
    down(s().Replay_Btn->position());
    up(s().Replay_Btn->position());
    EXPECT_FALSE(h().director().isSceneChangePending());
    h().frames(40);
    EXPECT_EQ(runningLayer<Play_Screen>(), &s());
}

TEST_F(TouchTest, NothingActsWhileTheGameStateIsNotPlay) {
    open();
    s().Game_State = 110;
    h().tap(s().slotPoint(1));
    EXPECT_EQ(s().Game_Started, 0) << "no game start";
    s().Game_State = 1;
    startGame();
    s().Game_State = 110;
    down(s().slotPoint(1));
    EXPECT_EQ(s().Touched_Slot, 0);
    EXPECT_FALSE(s().Swipe_Armed);
    up(s().slotPoint(1));
    down(s().Home_Btn->position());
    EXPECT_FALSE(h().director().isSceneChangePending());
    EXPECT_TRUE(newEffects().empty());
}

TEST_F(TouchTest, TouchEndedAfterTheSolveLeavesTheSelection) {
    open();
    startGame();
    down(s().slotPoint(3));
    s().Game_State = 110;
    up(s().slotPoint(3));
    EXPECT_EQ(s().Touched_Slot, 3);
    EXPECT_TRUE(s().Swipe_Armed);
}

// A second finger re-arms the swipe from its own point but keeps the first finger's slot.
TEST_F(TouchTest, SecondFingerSwipeActsOnTheFirstFingersSlot) {
    open();
    startGame();
    const int first = ballAt(1);
    down(s().slotPoint(1), 0);
    const rs::Vec2 second = s().slotPoint(19);
    down(second, 1);
    EXPECT_EQ(s().Touched_Slot, 1);
    EXPECT_EQ(s().Touch_Begin, second);
    moveTo(second + travel(Swipe::Left), 1);
    h().frames(1 + kSlideFrames);
    EXPECT_EQ(ballAt(0), first);
    EXPECT_EQ(s().Move_Count, 1);

    // Lifting either finger clears both fields.
    up(second, 1);
    EXPECT_EQ(s().Touched_Slot, 0);
    EXPECT_FALSE(s().Swipe_Armed);
    moveTo(s().slotPoint(1) + travel(Swipe::Right), 0);
    h().frames(1 + kSlideFrames);
    EXPECT_EQ(s().Move_Count, 1);
}

// The first finger resting on slot 1 trembles while a second finger is down on slot 5:
// Touch_Begin holds the second finger's point, so the first finger's point in Touch_Now would
// read as a long swipe to the left that nobody made.
TEST_F(TouchTest, WobblingFirstFingerDoesNotStretchTheSecondFingersSwipe) {
    open();
    startGame();
    const int ball = ballAt(1);
    down(s().slotPoint(1), 0);
    down(s().slotPoint(5), 1);
    moveTo(s().slotPoint(1) + rs::Vec2{1.5f, -1.0f}, 0);
    EXPECT_EQ(s().Touch_Now, s().slotPoint(5));
    h().frames(1 + kSlideFrames);
    EXPECT_EQ(ballAt(1), ball);
    EXPECT_EQ(ballAt(0), 0);
    EXPECT_EQ(s().Move_Count, 0);
    EXPECT_TRUE(s().Swipe_Armed);
}

// A touch the system takes away clears the selection like a lifted finger: the next touch acts
// on its own slot, not on the slot the cancelled touch left behind.
TEST_F(TouchTest, CancelledTouchIsHandledLikeAnEndedOne) {
    open();
    startGame();
    down(s().slotPoint(1));
    cancel(s().slotPoint(1));
    EXPECT_EQ(s().Touched_Slot, 0);
    EXPECT_FALSE(s().Swipe_Armed);

    const int ball = ballAt(5);
    swipeSlot(5, Swipe::Right);
    h().frames(kSlideFrames);
    EXPECT_EQ(ballAt(6), ball);
    EXPECT_EQ(s().Move_Count, 1);
}

// --- a quick flick: its last motion and its lift come in one frame ----------------------------

enum class Lift { Ended, Cancelled };

struct FlickCase {
    const char* name;
    int slot;
    Swipe direction;
    float fraction;   // of the visible width
    bool lastMotion;  // a motion to the lift point comes just before the lift
    Lift lift;
    int target;     // where the touched ball goes; -1: it stays
    int leftShift;  // Park_Left_Shift afterwards
};

void PrintTo(const FlickCase& c, std::ostream* os) {
    *os << c.name;
}

class FlickTest : public TouchTest, public ::testing::WithParamInterface<FlickCase> {};

// A phone hands over a frame's touch events together, so the update never sees the travel of
// a quick flick before its lift.
TEST_P(FlickTest, ALiftInTheFrameOfTheLastMotionIsJudgedOnceAsTheUpdateWould) {
    const FlickCase& c = GetParam();
    open();
    startGame();
    nearlySolved();  // row 2 ".GGGGG.": slot 8 holds a ball, slot 7 (left parking) is free
    const int ball = ballAt(c.slot);
    const rs::Vec2 from = s().slotPoint(c.slot);
    const rs::Vec2 to = from + travel(c.direction, c.fraction);
    down(from);
    h().frames(1);
    if (c.lastMotion) moveTo(to);
    if (c.lift == Lift::Ended) {
        up(to);
    } else {
        cancel(to);
    }
    EXPECT_FALSE(s().Swipe_Armed);
    EXPECT_EQ(s().Touched_Slot, 0);
    h().frames(1 + kSlideFrames);

    EXPECT_EQ(s().Move_Count, c.target >= 0 && c.target != c.slot ? 1 : 0);
    if (c.target >= 0) {
        EXPECT_EQ(ballAt(c.target), ball);
    }
    EXPECT_EQ(s().Park_Left_Shift, c.leftShift);
    EXPECT_EQ(s().Park_Right_Shift, rules::kCentred);
    expectConsistentBoard();

    // The next touch starts afresh: nothing of the flick is left to act on.
    h().frames(10);
    EXPECT_EQ(s().Move_Count, c.target >= 0 && c.target != c.slot ? 1 : 0);
    EXPECT_EQ(s().Park_Left_Shift, c.leftShift);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlickTest,
    ::testing::Values(FlickCase{"SlideLeft", 8, Swipe::Left, 0.1f, true, Lift::Ended, 7,
                                rules::kCentred},
                      // The lift is the last motion even when no motion came before it.
                      FlickCase{"SlideLeftWithTheLiftAlone", 8, Swipe::Left, 0.1f, false,
                                Lift::Ended, 7, rules::kCentred},
                      FlickCase{"ShiftTheLeftColumnUp", 7, Swipe::Up, 0.1f, true, Lift::Ended, -1,
                                rules::kRaised},
                      FlickCase{"ShortTravelDoesNothing", 8, Swipe::Left, 0.04f, true, Lift::Ended,
                                8, rules::kCentred},
                      FlickCase{"TowardAnOccupiedSlotDoesNothing", 8, Swipe::Right, 0.1f, true,
                                Lift::Ended, 8, rules::kCentred},
                      FlickCase{"ACancelledTouchOnlyEnds", 8, Swipe::Left, 0.1f, true,
                                Lift::Cancelled, 8, rules::kCentred}),
    [](const auto& c) { return std::string(c.param.name); });

// The update has already turned the touch into a shift: a lift that would read as a swipe the
// other way, once the column is at rest again, does nothing.
TEST_F(TouchTest, ALiftAfterTheUpdateActedMakesNoSecondMove) {
    open();
    startGame();
    nearlySolved();
    const rs::Vec2 from = s().slotPoint(7);
    down(from);
    h().frames(1);
    moveTo(from + travel(Swipe::Up));
    h().frames(1 + kSlideFrames);
    ASSERT_EQ(s().Park_Left_Shift, rules::kRaised);
    moveTo(from + travel(Swipe::Down));
    up(from + travel(Swipe::Down));
    h().frames(1 + kSlideFrames);
    EXPECT_EQ(s().Park_Left_Shift, rules::kRaised);
    EXPECT_EQ(s().Move_Count, 0);
    expectConsistentBoard();
}

// A column shift gives its balls their moves in the update; they take their first step in the
// next frame. A second finger's flick lifted before that step is judged on the first finger's
// slot, where the ball that is leaving still stands: it must not be slid, since its flag has
// already gone with it.
TEST_F(TouchTest, AFlickLiftedBeforeAShiftedBallStepsLeavesTheBallToTheShift) {
    open();
    startGame();
    nearlySolved();  // the ball in slot 0 (left parking, row 1); slot 1 beside it is free
    const int ball = ballAt(0);
    const rs::Vec2 column = s().slotPoint(0);
    down(column, 0);
    h().frames(1);
    moveTo(column + travel(Swipe::Down), 0);
    h().frames(1);  // the update shifts the column down: row 1's slot is now blocked
    ASSERT_EQ(s().Park_Left_Shift, rules::kLowered);

    const rs::Vec2 flick = s().slotPoint(17);
    down(flick, 1);
    moveTo(flick + travel(Swipe::Right), 1);
    up(flick + travel(Swipe::Right), 1);
    h().frames(1 + kSlideFrames);

    EXPECT_EQ(ballAt(7), ball);
    EXPECT_EQ(ballAt(1), 0);
    EXPECT_EQ(s().Move_Count, 0);
    EXPECT_FALSE(s().Slot_Empty[7]);
    EXPECT_TRUE(s().Slot_Empty[1]);
    EXPECT_FALSE(s().Slot_Empty[0]) << "row 1's left parking slot is blocked";
    expectConsistentBoard();
}

}  // namespace
}  // namespace rs::game::testing
