#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/director.h"
#include "game/app/globals.h"
#include "game/host/ad_call_jni.h"
#include "tests/game/puzzle_fixture.h"

namespace rs::game::testing {
namespace {

using rules::ParkColumn;
using rules::Swipe;

class WinTest : public PuzzleTest {
protected:
    WinTest() { AdCall_Jni::takeCalls(); }
    bool solveReported() const { return s().Game_State != 1 || s().isScheduled("Game_Over"); }
};

TEST_F(WinTest, TheLastSwipeIsFoundSolvedInThePassAfterItAndEndsPlayOnce) {
    open();
    nearlySolved();
    startGame();
    swipeSlot(0, Swipe::Right);  // frame 0
    h().frames(kPassFrames - 1);
    EXPECT_EQ(s().Game_State, 1);
    EXPECT_EQ(h().log().count("Compare"), 0);
    h().frames(1);  // frame 12: the check pass
    EXPECT_EQ(s().Game_State, 110);
    EXPECT_TRUE(s().isScheduled("Game_Over"));
    for (int colour = 1; colour <= 5; ++colour) {
        EXPECT_EQ(h().log().countExact("Compare " + std::to_string(colour)), 1) << colour;
    }
    h().frames(59);
    EXPECT_EQ(s().Game_State, 110);
    h().frames(1);  // 1.0 s later
    EXPECT_EQ(s().Game_State, 1000);
    h().frames(120);
    EXPECT_EQ(AdCall_Jni::takeCalls(), std::vector<std::string>{"showFullScreenAd"});
    int completions = 0;
    for (const auto& e : h().audio().effects()) completions += e.file == "level Complete.mp3";
    EXPECT_EQ(completions, 1);
}

TEST_F(WinTest, ABoardWithRowsMixedThroughTheParkingColumnsIsSolvedByRealSwipes) {
    open(1080, 1920);
    mixedRows();
    startGame();
    const int moves = solveMixedRows();
    EXPECT_EQ(s().Move_Count, moves);
    EXPECT_EQ(s().Park_Left_Shift, 1);
    EXPECT_EQ(s().Park_Right_Shift, 3);
    h().frames(kPassFrames - 1);
    EXPECT_EQ(s().Game_State, 1);
    h().frames(1);
    EXPECT_EQ(s().Game_State, 110);
    for (int r = 1; r <= 5; ++r) {
        for (int j = 1; j <= 5; ++j) {
            EXPECT_EQ(colourOf(ballAt(rules::slotIndex(r, j))), "RGBYP"[r - 1]);
        }
    }
    h().frames(60);
    EXPECT_EQ(s().Game_State, 1000);
    EXPECT_EQ(AdCall_Jni::takeCalls().size(), 1u);
}

TEST_F(WinTest, AParkedBallPreventsASolve) {
    open();
    layout({".RRRRR.", ".GGGGG.", ".BBBBB.", ".YYYYY.", ".PPPPP."});
    startGame();
    swipeSlot(1, Swipe::Left);  // red out of an otherwise solved board
    h().frames(kPassFrames + 60);
    EXPECT_FALSE(solveReported());
    swipeSlot(0, Swipe::Right);
    h().frames(kPassFrames);
    EXPECT_EQ(s().Game_State, 110);
}

TEST_F(WinTest, ABoardDealtSolvedIsOnlyReportedAfterAMove) {
    open();
    layout({".RRRRR.", ".GGGGG.", ".BBBBB.", ".YYYYY.", ".PPPPP."});
    startGame();
    h().frames(120);
    EXPECT_FALSE(solveReported());
    EXPECT_EQ(h().log().count("Compare"), 0);
}

TEST_F(WinTest, OfTwoBallsOfAColourInOneColumnTheHigherIndexWritesItsCode) {
    open();
    // Red 1 in row 2 and red 5 in row 1 share column 1.
    place({{{0, 5, 2, 3, 4, 6, 0},
            {0, 1, 7, 8, 9, 10, 0},
            {0, 11, 12, 13, 14, 15, 0},
            {0, 16, 17, 18, 19, 20, 0},
            {21, 0, 22, 23, 24, 25, 0}}});
    startGame();
    swipeSlot(28, Swipe::Right);
    h().frames(kPassFrames);
    EXPECT_EQ(s().Color_Code[0][0], 11);
    EXPECT_EQ(s().Color_Code[1][4], 25) << "green 10 in row 2 wrote after green 6 in row 1";
}

// Codes from an earlier pass stand for balls that have left since: red 1 and green 6 swapped
// rows, and this pass finds no red in column 5 and no green in column 1. With the old codes
// kept, red (11 12 13 14 + a stale 15) and green (a stale 21 + 22 23 24 25) would count as
// complete and the board with two mixed rows as solved when blue's last ball comes in.
TEST_F(WinTest, CodesLeftFromAnEarlierPassDoNotCompleteAColour) {
    open();
    place({{{0, 5, 2, 3, 4, 6, 0},
            {0, 1, 7, 8, 9, 10, 0},
            {11, 0, 12, 13, 14, 15, 0},
            {0, 16, 17, 18, 19, 20, 0},
            {0, 21, 22, 23, 24, 25, 0}}});
    // What the previous pass saw, before the two rows were mixed.
    for (int j = 0; j < 5; ++j) {
        s().Color_Code[0][j] = 11 + j;
        s().Color_Code[1][j] = 21 + j;
        s().Color_Code[2][j] = j == 0 ? 0 : 31 + j;
        s().Color_Code[3][j] = 41 + j;
        s().Color_Code[4][j] = 51 + j;
    }
    const int done[5] = {1, 1, 0, 1, 1};
    for (int c = 0; c < 5; ++c) s().Color_Done[c] = done[c];
    startGame();
    swipeSlot(14, Swipe::Right);  // blue completes its row
    h().frames(kPassFrames + 60);
    EXPECT_FALSE(solveReported());
    EXPECT_EQ(h().log().countExact("Compare 1"), 0);
    EXPECT_EQ(h().log().countExact("Compare 2"), 0);
    EXPECT_EQ(h().log().countExact("Compare 3"), 1);
    EXPECT_EQ(s().Color_Code[0][4], 0);
    EXPECT_EQ(s().Color_Code[1][0], 0);
    EXPECT_EQ((std::vector<int>(std::begin(s().Color_Done), std::end(s().Color_Done))),
              (std::vector<int>{0, 0, 1, 1, 1}));
}

// Yellow and pink were complete at the last pass; then, with every move made within 0.2 s of
// the one before (so no pass runs in between), a yellow and a pink ball swap rows through the
// right parking column and blue's last ball comes in. Blue's row test asks the whole-board
// test, which would read yellow and pink complete from the last pass and report a board with
// two mixed rows solved.
TEST_F(WinTest, ColoursCompleteAtTheLastPassButMixedSinceDoNotCount) {
    open(1080, 1920, [](rs::testing::Harness& h) {
        h.images().setSize("Line_Cut.png", {20, 540});
    });
    layout({".RRRRR.", ".GGGGG.", ".BBBBB.", ".YYYYY.", ".PPPPP."});
    startGame();
    swipeSlot(15, Swipe::Left);  // blue out: the pass sees four colours complete
    h().frames(kPassFrames);
    ASSERT_EQ((std::vector<int>(std::begin(s().Color_Done), std::end(s().Color_Done))),
              (std::vector<int>{1, 1, 0, 1, 1}));
    ASSERT_FALSE(solveReported());

    const int yellow = ballAt(26);
    const int pink = ballAt(33);
    const auto swipe = [this](int index, Swipe d) { return [=, this] { swipeSlot(index, d); }; };
    const auto rightLine = [this](Swipe d) {
        return [=, this] { swipeAt(linePoint(s().Cut_Line_Right), d); };
    };
    runTimeline({
        {0, swipe(26, Swipe::Right)},  // yellow into the right column, row 4
        {1, swipe(33, Swipe::Right)},  // pink into it, row 5
        {7, rightLine(Swipe::Down)},   // pink below the board, yellow level with row 5
        {8, swipe(1, Swipe::Left)},    // red out and back in: keeps the pass waiting
        {13, swipe(34, Swipe::Left)},  // yellow into row 5
        {14, swipe(0, Swipe::Right)},
        {15, rightLine(Swipe::Up)},  // pink back level with row 5
        {20, swipe(1, Swipe::Left)},
        {21, rightLine(Swipe::Up)},  // pink level with row 4
        {26, swipe(0, Swipe::Right)},
        {27, swipe(27, Swipe::Left)},   // pink into row 4
        {28, swipe(14, Swipe::Right)},  // blue's last ball in
    });
    ASSERT_EQ(s().Move_Count, 1 + 9);
    ASSERT_EQ(h().log().count("Compare"), 4) << "no pass ran during the sequence";
    h().frames(kSlideFrames);
    EXPECT_EQ(ballAt(26), pink);
    EXPECT_EQ(ballAt(33), yellow);
    for (int r = 1; r <= 5; ++r) {
        for (int j = 1; j <= 5; ++j) ASSERT_FALSE(s().Slot_Empty[rules::slotIndex(r, j)]);
    }
    expectConsistentBoard();

    h().frames(kPassFrames + 60);
    EXPECT_FALSE(solveReported());
    EXPECT_EQ(h().log().countExact("Compare 3"), 1) << "blue was found complete";
}

// Updates run before timers in a frame, so a real touch cannot cross its threshold after the
// solving pass in the same frame; the field the touch would have written is set directly.
TEST_F(WinTest, ASwipeThatCrossesItsThresholdAfterTheSolvingPassMovesNothing) {
    open();
    nearlySolved();
    startGame();
    swipeSlot(0, Swipe::Right);  // frame 0: the pass comes in frame 12
    h().frames(kPassFrames - 1);
    const rs::Vec2 second = s().slotPoint(8);
    down(second, 1);  // a second finger, within 0.2 s of the solving move
    ASSERT_TRUE(s().Swipe_Armed);
    h().frames(1);
    ASSERT_EQ(s().Game_State, 110);
    s().Touch_Now = second + travel(Swipe::Left);
    const int ball = ballAt(8);
    h().frames(1 + kSlideFrames);
    EXPECT_EQ(ballAt(8), ball);
    EXPECT_EQ(s().Move_Count, 1);
    EXPECT_EQ(newEffects(), std::vector<std::string>{"Pimple Burst.mp3"});
}

TEST_F(WinTest, ASwipeCrossingItsThresholdInTheFrameThePassWasDueMovesFirst) {
    open();
    nearlySolved();
    startGame();
    swipeSlot(0, Swipe::Right);  // frame 0: the pass is due in frame 12
    h().frames(kPassFrames - 1);
    const rs::Vec2 second = s().slotPoint(1);
    down(second, 1);
    moveTo(second + travel(Swipe::Left), 1);
    h().frames(1);  // frame 12
    EXPECT_EQ(s().Move_Count, 2);
    EXPECT_EQ(s().Game_State, 1) << "the move put the pass off; the board is not solved";
    h().frames(kPassFrames + 60);
    EXPECT_FALSE(solveReported());
}

}  // namespace
}  // namespace rs::game::testing
