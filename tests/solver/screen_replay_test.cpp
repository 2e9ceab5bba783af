/*
 * Plays whole games on the puzzle screen and checks after each move that screen and solver model
 * agree. Tests bring the screen to some position, from a deal, a fixed list of moves or seeded
 * random play, then let the solver finish it from there. The position is read back from the screen
 * before solving, so the solver starts from what the player would see. Hints are checked in the
 * same way, with the added rule that asking must leave the game untouched.
 */
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "game/puzzle/deal.h"
#include "game/solver/position.h"
#include "game/solver/solver.h"
#include "tests/solver/screen_driver.h"

namespace rs::game::solver {
namespace {

using rules::ParkColumn;
using rules::Shift;

class ScreenReplayTest : public testing::ScreenTest {
protected:
    /// Solves the screen's position and plays the solution with real swipes: the board is
    /// found solved after the last move and not before, and the result panel follows.
    void solveOnScreen(const SolveOptions& options = {}) {
        // Starts from wherever the screen stands, so it also works in the middle of a game; moves
        // already counted are added to the expected total.
        Position model = position();
        const Solution solution = solve(model, options);
        ASSERT_TRUE(solution.found);
        ASSERT_FALSE(solution.moves.empty());
        EXPECT_LE(solution.lowerBound, solution.slides);
        const int counted = s().Move_Count;
        // The last move is held back because the game state must still be 1 after every earlier
        // one.
        for (std::size_t i = 0; i + 1 < solution.moves.size(); ++i) {
            playChecked(model, {solution.moves[i]});
            ASSERT_FALSE(HasFailure()) << "move " << i;
            ASSERT_EQ(s().Game_State, 1) << "solved early, at move " << i;
        }
        playChecked(model, {solution.moves.back()});
        EXPECT_TRUE(model.solved());
        // The state is 110 as soon as the last move has settled, and reaches 1000 with the result
        // panel within the next second.
        EXPECT_EQ(s().Game_State, 110);
        EXPECT_EQ(s().Move_Count, counted + solution.slides);
        h().seconds(1.0f);
        EXPECT_EQ(s().Game_State, 1000);
        EXPECT_NE(s().Result_Menu, nullptr);
    }

    /// `steps` moves on the screen, mostly ones the model allows (shifts drawn often, so
    /// balls wait off the board), now and then one it refuses.
    void randomPlay(std::mt19937& random, int steps) {
        // The model is read once and then advanced along with the screen, so an error in either
        // shows up as a difference.
        Position model = position();
        for (int n = 0; n < steps && !HasFailure(); ++n) {
            std::vector<Move> legal = legalMoves(model);
            std::vector<Move> shifts;
            for (const Move& m : legal) {
                if (m.kind == Move::Kind::Shift) shifts.push_back(m);
            }
            std::vector<Move> refused;
            for (int row = 1; row <= rules::kRows; ++row) {
                for (int pos = 0; pos < rules::kPositions; ++pos) {
                    for (const int dir : {-1, 1}) {
                        // A successful apply changes the position, so each candidate slide is
                        // tried on a fresh copy.
                        Position copy = model;
                        if (!apply(copy, Move::slide(row, pos, dir)))
                            refused.push_back(Move::slide(row, pos, dir));
                    }
                }
            }
            // Rolls 0 to 2 pick a shift, 3 to 8 any legal move and 9 a refused slide. Without a
            // legal shift, 0 to 2 fall back to the legal moves. The chosen pool must not be empty,
            // since size() - 1 would wrap around.
            const int roll = std::uniform_int_distribution<int>(0, 9)(random);
            const std::vector<Move>& pool = roll < 3 && !shifts.empty() ? shifts
                                            : roll == 9                 ? refused
                                                                        : legal;
            const Move move =
                pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(random)];
            playChecked(model, {move});
            // Flags from kSlots upward are the parking cells above and below the board.
            for (int flag = rules::kSlots; flag < rules::kFlags; ++flag) {
                if (model.cell[flag] != kNoBall) m_sawOffBoard = true;
            }
            if (model.leftShift != rules::kCentred && model.rightShift != rules::kCentred) {
                m_sawBothShifted = true;
            }
        }
    }

    // Set during random play and kept across calls within a test, so a test can prove that its
    // seeds really reached these situations.
    bool m_sawOffBoard = false;
    bool m_sawBothShifted = false;
};

TEST_F(ScreenReplayTest, FreshScreenShowsTheFirstDeal) {
    // Taken before the screen opens, which must still show this deal: asking for the first deals
    // may not use up the screen's own.
    const std::array<int, 25> first = firstDeals(1)[0];
    open();
    startGame();
    for (int k = 0; k < 25; ++k) EXPECT_EQ(s().Slot_Order[k], first[k]) << k;
    expectScreenIs(Position::fromDeal(first));
}

TEST_F(ScreenReplayTest, NoPositionWhileABallTravels) {
    open();
    startGame();
    const rs::Vec2 from = s().slotPoint(rules::slotIndex(2, 1));
    h().swipe(from, from + rs::Vec2{-s().Visible_Size.width * 0.1f, 0});
    // No frames have run since the swipe, so the ball is between cells; the hint has no position
    // to work from either.
    EXPECT_FALSE(Position::fromScreen(s()).has_value());
    EXPECT_FALSE(nextMove(s()).has_value());
    h().frames(testing::kFramesAfterSlide);
    EXPECT_TRUE(Position::fromScreen(s()).has_value());
}

TEST_F(ScreenReplayTest, FirstDealSolvedBySwipesEndsOnTheResultPanel) {
    open();
    startGame();
    solveOnScreen();
}

TEST_F(ScreenReplayTest, BallsParkedAndOffTheBoardWithBothColumnsShifted) {
    open();
    startGame();
    Position model = position();
    // The row 1 ball is parked on the left and raised above the board, and the row 5 ball is
    // parked on the right and lowered below it. The last two slides then fill parking slots in
    // rows the shifted columns still face.
    playChecked(model, {Move::slide(1, 1, -1), Move::shiftOf(ParkColumn::Left, Shift::Up),
                        Move::slide(5, 5, 1), Move::shiftOf(ParkColumn::Right, Shift::Down),
                        Move::slide(3, 1, -1), Move::slide(2, 5, 1)});
    ASSERT_FALSE(HasFailure());
    EXPECT_NE(model.cell[rules::parkFlag(ParkColumn::Left, rules::kLevelAbove)], kNoBall);
    EXPECT_NE(model.cell[rules::parkFlag(ParkColumn::Right, rules::kLevelBelow)], kNoBall);
    EXPECT_NE(model.cell[rules::slotIndex(3, 0)], kNoBall);
    EXPECT_NE(model.cell[rules::slotIndex(2, 6)], kNoBall);
    EXPECT_EQ(model.leftShift, rules::kRaised);
    EXPECT_EQ(model.rightShift, rules::kLowered);
    SolveOptions quick;
    quick.beamWidth = 64;
    solveOnScreen(quick);
}

// The screen and the model agree move by move, refused moves included, and positions reached
// by free play solve on the screen.
TEST_F(ScreenReplayTest, RandomPlayFollowsTheModelAndSolves) {
    SolveOptions quick;
    quick.beamWidth = 64;
    for (const unsigned seed : {7u, 11u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        // Only the first pass shows the first deal. The generator is not reset between passes, so
        // the second seed plays on the next deal.
        open();
        startGame();
        randomPlay(random, 40);
        ASSERT_FALSE(HasFailure());
        solveOnScreen(quick);
        ASSERT_FALSE(HasFailure());
    }
    // Checked after both seeds, since either one may have supplied the situation.
    EXPECT_TRUE(m_sawOffBoard);
    EXPECT_TRUE(m_sawBothShifted);
}

TEST_F(ScreenReplayTest, HintChangesNothingAndIsTheSolutionsFirstMove) {
    open();
    startGame();
    Position model = position();
    // Parks a ball and raises its column, so the hint is asked for away from the dealt layout.
    playChecked(model, {Move::slide(4, 5, 1), Move::shiftOf(ParkColumn::Right, Shift::Up)});
    ASSERT_FALSE(HasFailure());
    SolveOptions quick;
    quick.beamWidth = 48;
    const int count = s().Move_Count;
    const std::optional<Move> hint = nextMove(s(), quick);
    ASSERT_TRUE(hint.has_value());
    EXPECT_EQ(s().Move_Count, count);
    expectScreenIs(model);
    EXPECT_EQ(s().Game_State, 1);
    // Solving the model with the same options must give the same first move, which relies on the
    // search being repeatable.
    const Solution solution = solve(model, quick);
    ASSERT_FALSE(solution.moves.empty());
    EXPECT_EQ(*hint, solution.moves.front());
    // The hint is a move the screen takes.
    playChecked(model, {*hint});
    EXPECT_EQ(s().Move_Count, count + (hint->kind == Move::Kind::Slide ? 1 : 0));
}

}  // namespace
}  // namespace rs::game::solver
