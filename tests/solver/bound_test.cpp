#include <array>
#include <random>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "game/solver/bound.h"
#include "game/solver/position.h"
#include "game/solver/solver.h"

namespace rs::game::solver {
namespace {

using Rows = std::array<std::string_view, 7>;

Position fromRows(const Rows& rows) {
    std::string error;
    const std::optional<Position> p =
        Position::fromText(rows, rules::kCentred, rules::kCentred, &error);
    EXPECT_TRUE(p.has_value()) << error;
    return p.value_or(Position{});
}

// The fewest slides, proven by the exact solver.
int fewest(const Position& p) {
    const Solution exact = solveExact(p, 3'000'000);
    EXPECT_TRUE(exact.found) << p.text();
    return exact.found ? exact.slides : -1;
}

// Positions where the end a ball leaves by decides the cost. Counting each row alone, any ball
// free to come in at either end, gives 4 for the first.
TEST(SideBoundTest, SeesWhichEndABallLeavesBy) {
    struct Case {
        const char* name;
        Rows rows;
        int bound;
        int fewest;
    };
    const Case cases[] = {
        {"two rows trade balls at opposite ends: each must come in at the far end",
         {".......", ".RRRRG.", ".RGGGG.", ".BBBBB.", ".YYYYY.", ".PPPPP.", "......."},
         12,
         12},
        {"two rows trade balls at the same end",
         {".......", ".GRRRR.", ".RGGGG.", ".BBBBB.", ".YYYYY.", ".PPPPP.", "......."},
         4,
         4},
        {"three rows pass balls round at one end",
         {".......", ".RRRRG.", ".GGGGB.", ".BBBBR.", ".YYYYY.", ".PPPPP.", "......."},
         6,
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Position p = fromRows(c.rows);
        EXPECT_EQ(sideBound(p), c.bound);
        EXPECT_EQ(fewest(p), c.fewest);
    }
}

// Endgames of deals' solutions and longer scrambles, with balls parked and the columns
// shifted on the way: the bound never passes the proven fewest slides.
TEST(SideBoundTest, NeverAboveTheFewestSlides) {
    std::vector<Position> cases;
    SolveOptions quick;
    quick.beamWidth = 48;
    for (const auto& deal : firstDeals(3)) {
        const Position start = Position::fromDeal(deal);
        const Solution s = solve(start, quick);
        ASSERT_TRUE(s.found);
        for (const int before : {6, 10}) {
            Position p = start;
            int left = s.slides;
            for (const Move& m : s.moves) {
                if (left == before) break;
                apply(p, m);
                left -= m.kind == Move::Kind::Slide ? 1 : 0;
            }
            cases.push_back(p);
        }
    }
    std::mt19937 random(31);
    const Position solved =
        fromRows({".......", ".RRRRR.", ".GGGGG.", ".BBBBB.", ".YYYYY.", ".PPPPP.", "......."});
    for (int round = 0; round < 8; ++round) cases.push_back(scramble(solved, random, 8));
    for (const Position& p : cases) {
        SCOPED_TRACE(p.text());
        const int best = fewest(p);
        EXPECT_LE(sideBound(p), best);
        EXPECT_EQ(lowerBound(p), sideBound(p));
    }
}

}  // namespace
}  // namespace rs::game::solver
