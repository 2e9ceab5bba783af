#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/director.h"
#include "tests/game/puzzle_fixture.h"

namespace rs::game::testing {
namespace {

using rules::ParkColumn;
using rules::Swipe;

TEST(ParkPlaceTest, IsTheInverseOfParkFlagAndNamesNoColumnElsewhere) {
    int places = 0;
    for (const ParkColumn c : {ParkColumn::Left, ParkColumn::Right}) {
        for (int level = rules::kLevelAbove; level <= rules::kLevelBelow; ++level) {
            const rules::ParkPlace p = rules::parkPlace(rules::parkFlag(c, level));
            EXPECT_EQ(p.column, c) << level;
            EXPECT_EQ(p.level, level);
            ++places;
        }
    }
    int none = 0;
    for (int flag = -1; flag <= rules::kFlags; ++flag) {
        if (rules::parkPlace(flag).column == ParkColumn::None) ++none;
    }
    // Of the 39 flags, 14 are column cells; -1 and kFlags are no flag at all.
    EXPECT_EQ(places, 14);
    EXPECT_EQ(none, rules::kFlags - 14 + 2);
    EXPECT_EQ(rules::parkPlace(rules::slotIndex(3, 3)).column, ParkColumn::None);
}

const PuzzleTest::Prepare kTallLines = [](rs::testing::Harness& h) {
    h.images().setSize("Line_Cut.png", {20, 540});
};

class ShiftTest : public PuzzleTest {
protected:
    int& state(ParkColumn c) {
        return c == ParkColumn::Left ? s().Park_Left_Shift : s().Park_Right_Shift;
    }
    rs::Sprite* line(ParkColumn c) {
        return c == ParkColumn::Left ? s().Cut_Line_Left : s().Cut_Line_Right;
    }
    int columnX(ParkColumn c) { return c == ParkColumn::Left ? 50 : 718; }
    /// Shifts by a swipe on the column's cut line and lets everything land.
    void shift(ParkColumn c, Swipe direction) {
        swipeAt(linePoint(line(c)), direction);
        h().frames(kSlideFrames);
    }
    /// Flags of the column's seven cells from the top (700) to the bottom (100).
    std::vector<bool> columnFlags(ParkColumn c) {
        std::vector<bool> flags;
        for (int level = 0; level <= 6; ++level)
            flags.push_back(s().Slot_Empty[rules::parkFlag(c, level)]);
        return flags;
    }
    /// Balls of the column's seven cells from the top (700) to the bottom (100).
    std::vector<int> columnBalls(ParkColumn c) {
        std::vector<int> balls;
        const int x = columnX(c);
        for (int y = 700; y >= 100; y -= 100) balls.push_back(ballAtDesign(x, y));
        return balls;
    }
};

struct StateCase {
    int from;
    Swipe direction;
    int to;
    int lineY;
};

void PrintTo(const StateCase& c, std::ostream* os) {
    *os << "state " << c.from << (c.direction == Swipe::Up ? " up" : " down");
}

class ShiftStateTest : public ShiftTest,
                       public ::testing::WithParamInterface<std::tuple<ParkColumn, StateCase>> {};

TEST_P(ShiftStateTest, ShiftsOneStepAndMovesTheLineWithTheColumn) {
    const auto [column, c] = GetParam();
    open(1080, 1920, kTallLines);
    startGame();
    // Reach the start state by real shifts.
    if (c.from == 1) shift(column, Swipe::Up);
    if (c.from == 3) shift(column, Swipe::Down);
    ASSERT_EQ(state(column), c.from);
    const ParkColumn other = column == ParkColumn::Left ? ParkColumn::Right : ParkColumn::Left;

    shift(column, c.direction);
    EXPECT_EQ(state(column), c.to);
    EXPECT_EQ(line(column)->position(),
              s().screenPoint(column == ParkColumn::Left ? 0 : 768, c.lineY));
    EXPECT_EQ(state(other), 2);
    EXPECT_EQ(s().Move_Count, 0) << "a shift is not a move";
    EXPECT_TRUE(newEffects().empty());
    EXPECT_FALSE(s().isScheduled("Player_Resume"));
}

INSTANTIATE_TEST_SUITE_P(EveryState, ShiftStateTest,
                         ::testing::Combine(::testing::Values(ParkColumn::Left, ParkColumn::Right),
                                            ::testing::Values(StateCase{2, Swipe::Down, 3, 300},
                                                              StateCase{3, Swipe::Down, 3, 300},
                                                              StateCase{3, Swipe::Up, 2, 400},
                                                              StateCase{2, Swipe::Up, 1, 500},
                                                              StateCase{1, Swipe::Up, 1, 500},
                                                              StateCase{1, Swipe::Down, 2, 400})));

// The ten parking slots and the two lines choose a column; every board slot chooses none.
class ShiftSourceTest : public ShiftTest, public ::testing::WithParamInterface<int> {};

TEST_P(ShiftSourceTest, VerticalSwipeOnAParkingSlotShiftsItsColumn) {
    open();
    startGame();
    const int index = GetParam();
    swipeSlot(index, Swipe::Down);
    const int position = rules::positionOf(index);
    EXPECT_EQ(s().Park_Left_Shift, position == 0 ? 3 : 2);
    EXPECT_EQ(s().Park_Right_Shift, position == 6 ? 3 : 2);
    EXPECT_FALSE(s().Swipe_Armed);
}

INSTANTIATE_TEST_SUITE_P(AllSlots, ShiftSourceTest, ::testing::Range(0, 35));

class ShiftCarryTest : public ShiftTest, public ::testing::WithParamInterface<ParkColumn> {
protected:
    /// Parks the ball of column 1 (or 5) of rows 1 and 5 in the column; returns them.
    std::pair<int, int> parkRowsOneAndFive(ParkColumn c) {
        const bool left = c == ParkColumn::Left;
        const int edge = left ? 1 : 5;
        const Swipe out = left ? Swipe::Left : Swipe::Right;
        const int top = ballAt(rules::slotIndex(1, edge));
        const int bottom = ballAt(rules::slotIndex(5, edge));
        swipeSlot(rules::slotIndex(1, edge), out);
        h().frames(kSlideFrames);
        swipeSlot(rules::slotIndex(5, edge), out);
        h().frames(kSlideFrames);
        return {top, bottom};
    }
};

TEST_P(ShiftCarryTest, DownCarriesBallsBlocksRowOneAndUpRestoresEveryRow) {
    const ParkColumn c = GetParam();
    open(1080, 1920, kTallLines);
    startGame();
    const auto [top, bottom] = parkRowsOneAndFive(c);
    ASSERT_EQ(columnBalls(c), (std::vector<int>{0, top, 0, 0, 0, bottom, 0}));

    shift(c, Swipe::Down);
    // The row 5 ball waits below the board; row 1's slot faces no cell.
    EXPECT_EQ(columnBalls(c), (std::vector<int>{0, 0, top, 0, 0, 0, bottom}));
    EXPECT_EQ(columnFlags(c), (std::vector<bool>{false, false, false, true, true, true, false}));
    expectConsistentBoard();

    // The blocked row 1 slot refuses a ball; a further down shift does nothing.
    const bool left = c == ParkColumn::Left;
    const int edge1 = rules::slotIndex(1, left ? 1 : 5);
    swipeSlot(rules::slotIndex(1, left ? 2 : 4), left ? Swipe::Left : Swipe::Right);
    h().frames(kSlideFrames);
    const int waiting = ballAt(edge1);
    ASSERT_NE(waiting, 0);
    swipeSlot(edge1, left ? Swipe::Left : Swipe::Right);
    h().frames(kSlideFrames);
    EXPECT_EQ(ballAt(edge1), waiting);
    EXPECT_EQ(ballAt(rules::parkFlag(c, 1)), 0);
    shift(c, Swipe::Down);
    EXPECT_EQ(state(c), 3);
    EXPECT_EQ(columnBalls(c), (std::vector<int>{0, 0, top, 0, 0, 0, bottom}));

    // Up again: the row 5 ball is refilled into row 5, every ball back in its row.
    shift(c, Swipe::Up);
    EXPECT_EQ(state(c), 2);
    EXPECT_EQ(columnBalls(c), (std::vector<int>{0, top, 0, 0, 0, bottom, 0}));
    EXPECT_EQ(columnFlags(c), (std::vector<bool>{false, false, true, true, true, false, false}));
    EXPECT_EQ(s().Move_Count, 3);
    expectConsistentBoard();
}

TEST_P(ShiftCarryTest, UpParksRowOneAboveTheBoardBlocksRowFiveAndDownRefillsTheTop) {
    const ParkColumn c = GetParam();
    open(1080, 1920, kTallLines);
    startGame();
    const auto [top, bottom] = parkRowsOneAndFive(c);

    shift(c, Swipe::Up);
    EXPECT_EQ(state(c), 1);
    EXPECT_EQ(columnBalls(c), (std::vector<int>{top, 0, 0, 0, bottom, 0, 0}));
    EXPECT_EQ(columnFlags(c), (std::vector<bool>{false, true, true, true, false, false, false}));
    expectConsistentBoard();

    // Row 5's slot faces no cell now: a ball from column 1 (or 5) of row 5 cannot go there.
    const bool left = c == ParkColumn::Left;
    const int edge5 = rules::slotIndex(5, left ? 1 : 5);
    swipeSlot(rules::slotIndex(5, left ? 2 : 4), left ? Swipe::Left : Swipe::Right);
    h().frames(kSlideFrames);
    const int waiting = ballAt(edge5);
    ASSERT_NE(waiting, 0);
    swipeSlot(edge5, left ? Swipe::Left : Swipe::Right);
    h().frames(kSlideFrames);
    EXPECT_EQ(ballAt(edge5), waiting);
    EXPECT_EQ(ballAt(rules::parkFlag(c, 5)), 0);
    EXPECT_EQ(s().Move_Count, 3);
    // A ball waiting above the board has no slot code: it cannot be moved sideways.
    shift(c, Swipe::Up);
    EXPECT_EQ(state(c), 1);

    shift(c, Swipe::Down);
    EXPECT_EQ(state(c), 2);
    EXPECT_EQ(columnBalls(c), (std::vector<int>{0, top, 0, 0, 0, bottom, 0}));
    EXPECT_EQ(columnFlags(c), (std::vector<bool>{false, false, true, true, true, false, false}));
    expectConsistentBoard();
}

INSTANTIATE_TEST_SUITE_P(BothColumns, ShiftCarryTest,
                         ::testing::Values(ParkColumn::Left, ParkColumn::Right));

TEST_F(ShiftTest, ABallInTheMiddleRowsTravelsWithItsColumnBothWays) {
    open(1080, 1920, kTallLines);
    startGame();
    const int ball = ballAt(15);
    swipeSlot(15, Swipe::Left);  // row 3 into the left column
    h().frames(kSlideFrames);
    shift(ParkColumn::Left, Swipe::Up);
    EXPECT_EQ(ballAt(7), ball);
    shift(ParkColumn::Left, Swipe::Down);
    shift(ParkColumn::Left, Swipe::Down);
    EXPECT_EQ(ballAt(21), ball);
    // Level with row 4 now, its slot refuses row 4's column 1 ball.
    const int row4 = ballAt(22);
    swipeSlot(22, Swipe::Left);
    h().frames(kSlideFrames);
    EXPECT_EQ(ballAt(22), row4);
    EXPECT_EQ(ballAt(21), ball);
    expectConsistentBoard();
}

// A shift does not find a ball that is still sliding into its column, so that ball's flag would
// stay behind and it would land on a slot flagged empty. Such a shift waits for rest.
TEST_F(ShiftTest, AShiftIsRefusedWhileABallSlidesIntoTheColumn) {
    open(1080, 1920, kTallLines);
    startGame();
    const int ball = ballAt(8);
    swipeSlot(8, Swipe::Left);  // row 2 into the left column, in flight for 0.1 s
    shift(ParkColumn::Left, Swipe::Down);
    EXPECT_EQ(s().Park_Left_Shift, 2);
    EXPECT_FALSE(s().Swipe_Armed) << "the refused swipe is used up";
    EXPECT_EQ(ballAt(7), ball);
    expectConsistentBoard();

    // A later slide cannot put a second ball on that slot.
    swipeSlot(9, Swipe::Left);
    h().frames(kSlideFrames);
    swipeSlot(8, Swipe::Left);
    h().frames(kSlideFrames);
    expectConsistentBoard();

    // At rest the same shift carries it.
    shift(ParkColumn::Left, Swipe::Down);
    EXPECT_EQ(s().Park_Left_Shift, 3);
    EXPECT_EQ(ballAt(14), ball);
    expectConsistentBoard();
}

TEST_F(ShiftTest, AShiftIsRefusedWhileThePreviousShiftStillTravels) {
    open(1080, 1920, kTallLines);
    startGame();
    const int ball = ballAt(1);
    swipeSlot(1, Swipe::Left);
    h().frames(kSlideFrames);
    swipeAt(linePoint(s().Cut_Line_Left), Swipe::Down);
    ASSERT_EQ(s().Park_Left_Shift, 3);
    swipeAt(linePoint(s().Cut_Line_Left), Swipe::Up);  // 2 frames into a 6-frame shift
    EXPECT_EQ(s().Park_Left_Shift, 3);
    h().frames(kSlideFrames);
    EXPECT_EQ(ballAt(7), ball);
    expectConsistentBoard();

    shift(ParkColumn::Left, Swipe::Up);
    EXPECT_EQ(s().Park_Left_Shift, 2);
    EXPECT_EQ(ballAt(0), ball);
    expectConsistentBoard();
}

TEST_F(ShiftTest, ShiftingAnEmptyColumnWaitsForItsLineToo) {
    open(1080, 1920, kTallLines);
    startGame();
    swipeAt(linePoint(s().Cut_Line_Right), Swipe::Up);
    swipeAt(linePoint(s().Cut_Line_Right), Swipe::Down);
    EXPECT_EQ(s().Park_Right_Shift, 1);
    h().frames(kSlideFrames);
    shift(ParkColumn::Right, Swipe::Down);
    EXPECT_EQ(s().Park_Right_Shift, 2);
}

// The flags describe the new layout at once, so a slide into a column that is still shifting
// is sound; and a ball sliding out of a column is not carried by a shift.
TEST_F(ShiftTest, SlidesIntoAndOutOfAShiftingColumnStayAllowed) {
    open(1080, 1920, kTallLines);
    startGame();
    swipeAt(linePoint(s().Cut_Line_Left), Swipe::Down);  // empty column, lowered
    const int into = ballAt(8);
    swipeSlot(8, Swipe::Left);  // while the line still travels
    h().frames(kSlideFrames);
    EXPECT_EQ(ballAt(7), into);
    EXPECT_EQ(s().Move_Count, 1);

    swipeSlot(7, Swipe::Right);          // out of the column again ...
    shift(ParkColumn::Left, Swipe::Up);  // ... and the column shifts while it slides
    EXPECT_EQ(s().Park_Left_Shift, 2);
    EXPECT_EQ(ballAt(8), into) << "a ball leaving the column is not carried";
    expectConsistentBoard();
}

}  // namespace
}  // namespace rs::game::testing
