// The beam's two ranks and the rule between them that its selection relies on: the held rank
// is never below the per-row rank, in any position a beam can reach with any plan held.

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "game/solver/bound.h"
#include "game/solver/position.h"
#include "game/solver/rank.h"
#include "game/solver/row_bound.h"
#include "game/solver/rows.h"
#include "game/solver/solver.h"
#include "tests/solver/held_play.h"

namespace rs::game::solver {
namespace {

// Every held cost against the per-row cost of the same colour and row, and the two ranks.
void expectHeldNotBelow(const Position& p, const HeldSides& held) {
    const CostTable row = costTable(p);
    for (int c = 0; c < kColours; ++c) {
        for (int r = 0; r < rules::kRows; ++r) {
            ASSERT_GE(held.cost[c][r], row[c][r]) << "colour " << c + 1 << " row " << r + 1 << "\n"
                                                  << p.text();
        }
    }
    ASSERT_GE(heldRank(p, held), rowRank(p)) << p.text();
}

// Along random play from deals and random positions, each of the side bound's best plans held
// and kept up to date slide by slide, as the beam keeps it.
TEST(RankTest, TheHeldRankIsNeverBelowThePerRowRank) {
    std::mt19937 random(77);
    std::vector<Position> starts;
    for (const auto& deal : firstDeals(3)) starts.push_back(Position::fromDeal(deal));
    for (const int steps : {30, 300, 3000}) starts.push_back(randomReachable(random, steps));
    for (const Position& start : starts) {
        for (const SplitPlan& plan : bestSplits(start, 3)) {
            Position p = start;
            HeldSides held = heldSides(p, plan.split);
            expectHeldNotBelow(p, held);
            testing::playHeld(
                p, held, random, 200,
                [&](const Move&, const Position& now, const HeldSides& after, const HeldSides&,
                    const testing::HeldSlide*) { expectHeldNotBelow(now, after); });
        }
    }
}

// The rule holds only while rank() grows with the bound; and a parked ball costs rank.
TEST(RankTest, GrowsWithTheBoundAndTheParkedBalls) {
    for (int bound = 0; bound < 60; ++bound) {
        for (int parked = 0; parked < 14; ++parked) {
            EXPECT_LT(rank(bound, parked), rank(bound + 1, parked));
            EXPECT_LT(rank(bound, parked), rank(bound, parked + 1));
        }
    }
}

TEST(RankTest, CountsTheBallsOffTheBoard) {
    const Position dealt = Position::fromDeal(firstDeals(1)[0]);
    EXPECT_EQ(parkedBalls(dealt), 0);
    Position p = dealt;
    // A ball slid off the board's left end into its parking cell.
    for (const Move& m : legalMoves(p)) {
        if (m.kind == Move::Kind::Slide && m.position == 1 && m.direction < 0) {
            ASSERT_TRUE(apply(p, m));
            break;
        }
    }
    EXPECT_EQ(parkedBalls(p), 1) << p.text();
}

}  // namespace
}  // namespace rs::game::solver
