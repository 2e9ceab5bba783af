#include <ostream>
#include <string>
#include <tuple>

#include "engine/director.h"
#include "game/app/globals.h"
#include "tests/game/puzzle_fixture.h"

namespace rs::game::testing {
namespace {

using rules::Swipe;

// The horizontal moves by touched position: where a left and a right swipe go (-1: nowhere).
struct PositionMoves {
    int position;
    int left;
    int right;
};

void PrintTo(const PositionMoves& c, std::ostream* os) {
    *os << "position " << c.position;
}

constexpr PositionMoves kMoves[] = {
    {0, -1, 1}, {1, 0, 2}, {2, 1, 3}, {3, 2, 4}, {4, 3, 5}, {5, 4, 6}, {6, 5, -1},
};

class HorizontalMoveTest
    : public PuzzleTest,
      public ::testing::WithParamInterface<std::tuple<PositionMoves, int, Swipe>> {};

// Every row of the table in every row of the board: the touched slot holds a ball and the
// target slot (when there is one) is free.
TEST_P(HorizontalMoveTest, SlidesIntoTheFreeNeighbourAndCountsOrDoesNothing) {
    const auto [moves, row, direction] = GetParam();
    const int from = moves.position;
    const int to = direction == Swipe::Left ? moves.left : moves.right;
    open();
    startGame();

    // The row's five balls fill every position but the target and one other.
    const std::string colours = "RGBYP";
    std::array<std::string, 5> rows{".RRRRR.", ".GGGGG.", ".BBBBB.", ".YYYYY.", ".PPPPP."};
    std::string& mine = rows[row - 1];
    mine = std::string(7, colours[row - 1]);
    int spare = 0;
    while (spare == from || spare == to) ++spare;
    if (to >= 0) mine[to] = '.';
    mine[spare] = '.';
    if (to < 0) mine[spare == 1 ? 2 : 1] = '.';  // still two free slots in the row
    layout(rows);

    const int source = rules::slotIndex(row, from);
    const int ball = ballAt(source);
    ASSERT_NE(ball, 0);
    swipeSlot(source, direction);
    EXPECT_FALSE(s().Swipe_Armed) << "the swipe is used up";
    h().frames(kSlideFrames);

    if (to < 0) {
        EXPECT_EQ(ballAt(source), ball);
        EXPECT_FALSE(s().Slot_Empty[source]);
        EXPECT_EQ(s().Move_Count, 0);
    } else {
        const int target = rules::slotIndex(row, to);
        EXPECT_EQ(ballAt(target), ball);
        EXPECT_EQ(ballAt(source), 0);
        EXPECT_FALSE(s().Slot_Empty[target]);
        EXPECT_TRUE(s().Slot_Empty[source]);
        EXPECT_EQ(s().Move_Count, 1);
        EXPECT_EQ(newEffects(), std::vector<std::string>{"Pimple Burst.mp3"});
    }
    EXPECT_EQ(s().Park_Left_Shift, 2);
    EXPECT_EQ(s().Park_Right_Shift, 2);
    expectConsistentBoard();
}

INSTANTIATE_TEST_SUITE_P(AllPositionsRowsAndDirections, HorizontalMoveTest,
                         ::testing::Combine(::testing::ValuesIn(kMoves), ::testing::Range(1, 6),
                                            ::testing::Values(Swipe::Left, Swipe::Right)));

class MoveTest : public PuzzleTest {};

TEST_F(MoveTest, ASwipeTowardAnOccupiedSlotMovesNothingAndIsNotCounted) {
    open();
    startGame();
    const int ball = ballAt(2);
    swipeSlot(2, Swipe::Left);
    EXPECT_FALSE(s().Swipe_Armed);
    h().frames(kSlideFrames);
    EXPECT_EQ(ballAt(2), ball);
    EXPECT_EQ(s().Move_Count, 0);
    EXPECT_TRUE(newEffects().empty());
}

TEST_F(MoveTest, VerticalSwipeOnABoardSlotAndHorizontalSwipeOnALineMoveNothing) {
    open(1080, 1920, [](rs::testing::Harness& h) {
        h.images().setSize("Line_Cut.png", {20, 540});
    });
    startGame();
    swipeSlot(1, Swipe::Left);  // an empty slot 0 in row 1 ...
    h().frames(kSlideFrames);
    swipeSlot(8, Swipe::Up);  // ... but a vertical swipe on a board slot does nothing
    EXPECT_FALSE(s().Swipe_Armed);
    swipeAt(linePoint(s().Cut_Line_Left), Swipe::Right);
    EXPECT_FALSE(s().Swipe_Armed);
    h().frames(kSlideFrames);
    EXPECT_EQ(s().Park_Left_Shift, 2);
    EXPECT_EQ(s().Move_Count, 1);
    expectConsistentBoard();
}

TEST_F(MoveTest, ExactlyFivePercentTravelDoesNothingYetOnEitherAxis) {
    // A 1000-point-wide visible area: 5% is exactly 50 points, one point per pixel.
    open(1000, 1024);
    startGame();
    ASSERT_EQ(s().Visible_Size.width, 1000.0f);
    const int ball = ballAt(1);
    const rs::Vec2 start = s().slotPoint(1);
    down(start);
    moveTo(start + rs::Vec2{-50, 0});
    h().frames(3);
    EXPECT_TRUE(s().Swipe_Armed);
    EXPECT_EQ(ballAt(1), ball);
    moveTo(start + rs::Vec2{-50.5f, 0});
    h().frames(1);
    EXPECT_FALSE(s().Swipe_Armed);
    h().frames(kSlideFrames);
    EXPECT_EQ(ballAt(0), ball);
    up(start + rs::Vec2{-50.5f, 0});

    const rs::Vec2 park = s().slotPoint(0);
    down(park);
    moveTo(park + rs::Vec2{0, -50});
    h().frames(3);
    EXPECT_TRUE(s().Swipe_Armed);
    EXPECT_EQ(s().Park_Left_Shift, 2);
    moveTo(park + rs::Vec2{0, -50.5f});
    h().frames(1);
    EXPECT_EQ(s().Park_Left_Shift, 3);
    up(park + rs::Vec2{0, -50.5f});
}

TEST_F(MoveTest, TheVerticalThresholdIsFivePercentOfTheWidth) {
    open();  // visible 576 x 1024: 28.8 points, where 5% of the height would be 51.2
    startGame();
    const rs::Vec2 park = s().slotPoint(7);
    h().swipe(park, park + rs::Vec2{0, -40});
    EXPECT_EQ(s().Park_Left_Shift, 3);
}

TEST_F(MoveTest, ADiagonalSwipeCountsAsHorizontal) {
    open();
    startGame();
    const int ball = ballAt(1);
    swipeSlot(1, Swipe::Left);
    h().frames(kSlideFrames);
    ASSERT_EQ(ballAt(0), ball);
    // From the left parking slot, right and down at once: a slide, not a shift.
    h().swipe(s().slotPoint(0), s().slotPoint(0) + rs::Vec2{40, -40});
    h().frames(kSlideFrames);
    EXPECT_EQ(ballAt(1), ball);
    EXPECT_EQ(s().Park_Left_Shift, 2);
    EXPECT_EQ(s().Move_Count, 2);
}

TEST_F(MoveTest, OneTouchMakesOneMoveAtMost) {
    open();
    startGame();
    const int ball = ballAt(1);
    const rs::Vec2 start = s().slotPoint(1);
    down(start);
    moveTo(start + travel(Swipe::Left));
    h().frames(1 + kSlideFrames);
    ASSERT_EQ(ballAt(0), ball);
    moveTo(start + travel(Swipe::Right, 0.3f));
    h().frames(1 + kSlideFrames);
    moveTo(start + travel(Swipe::Down, 0.3f));
    h().frames(1 + kSlideFrames);
    EXPECT_EQ(ballAt(0), ball);
    EXPECT_EQ(s().Move_Count, 1);
    EXPECT_EQ(s().Park_Left_Shift, 2);
    up(start);
}

TEST_F(MoveTest, TheMoveIsCountedWhenItStartsAndLandsExactlyAfterATenthOfASecond) {
    open();
    startGame();
    const int ball = ballAt(5);
    swipeSlot(5, Swipe::Right);
    EXPECT_EQ(s().Move_Count, 1);
    EXPECT_TRUE(s().Slot_Empty[5]);
    EXPECT_FALSE(s().Slot_Empty[6]);
    h().frames(kSlideFrames - 1);
    EXPECT_NE(s().Ball[ball]->position(), s().slotPoint(6));
    h().frames(1);
    EXPECT_EQ(s().Ball[ball]->position(), s().slotPoint(6));
}

TEST_F(MoveTest, ABallStillSlidingCannotBeMovedAgain) {
    open();
    startGame();
    const int ball = ballAt(1);
    swipeSlot(1, Swipe::Left);
    // In flight: it stands on no slot, so a swipe from its target finds nothing.
    swipeSlot(0, Swipe::Right);
    h().frames(kSlideFrames);
    EXPECT_EQ(ballAt(0), ball);
    EXPECT_EQ(s().Move_Count, 1);
    expectConsistentBoard();
    // At rest it moves.
    swipeSlot(0, Swipe::Right);
    h().frames(kSlideFrames);
    EXPECT_EQ(ballAt(1), ball);
    EXPECT_EQ(s().Move_Count, 2);
}

TEST_F(MoveTest, SoundFollowsTheSwitchButTheMoveCountsAnyway) {
    open();
    startGame();
    MUSIC = 0;
    swipeSlot(1, Swipe::Left);
    EXPECT_EQ(s().Move_Count, 1);
    EXPECT_TRUE(h().audio().effects().empty());
}

}  // namespace
}  // namespace rs::game::testing
