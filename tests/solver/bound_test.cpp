#include <algorithm>
#include <array>
#include <random>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "game/solver/bound.h"
#include "game/solver/position.h"
#include "game/solver/rows.h"
#include "game/solver/search.h"
#include "game/solver/solver.h"
#include "tests/solver/held_play.h"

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

// The held counts of the side bound's own plan.
HeldSides heldAtBest(const Position& p) {
    return heldSides(p, bestSplits(p, 1).front().split);
}

using testing::HeldSlide;

// With the side bound's own splits held, the held counts give the side bound; with any other
// splits, no less.
TEST(HeldSidesTest, StartsAtTheSideBoundAndNeverBelowIt) {
    std::mt19937 random(12);
    std::vector<Position> cases;
    for (const auto& deal : firstDeals(4)) cases.push_back(Position::fromDeal(deal));
    for (const int steps : {5, 40, 200, 200, 600}) cases.push_back(randomReachable(random, steps));
    std::uniform_int_distribution<int> anySplit(0, 5);
    for (const Position& p : cases) {
        SCOPED_TRACE(p.text());
        const int bound = sideBound(p);
        EXPECT_EQ(heldEstimate(heldAtBest(p)), bound);
        for (int round = 0; round < 20; ++round) {
            SideSplits split{};
            for (int row = 1; row <= rules::kRows; ++row)
                split[row] = static_cast<std::uint8_t>(anySplit(random));
            EXPECT_GE(heldEstimate(heldSides(p, split)), bound);
        }
    }
}

// The side bound's next plans: against every plan there is, under every assignment of colours to
// rows, none of fewer slides than the last kept is missing, and each is kept at its fewest.
TEST(BestSplitsTest, KeepsEveryPlanOfFewerSlidesThanTheLast) {
    std::mt19937 random(8);
    std::vector<Position> cases;
    for (const auto& deal : firstDeals(2)) cases.push_back(Position::fromDeal(deal));
    for (const int steps : {40, 300}) cases.push_back(randomReachable(random, steps));
    std::vector<std::array<int, 6>> assignments;  // [row]: its colour
    std::array<int, 5> perm{1, 2, 3, 4, 5};
    do {
        assignments.push_back({0, perm[0], perm[1], perm[2], perm[3], perm[4]});
    } while (std::next_permutation(perm.begin(), perm.end()));
    for (const Position& p : cases) {
        SCOPED_TRACE(p.text());
        // [row][colour][split]: the split as the bound writes it, the same balls sent left.
        std::array<std::array<std::array<int, 6>, 6>, 6> written{};
        for (int row = 1; row <= rules::kRows; ++row) {
            const std::uint64_t word = patternWord(p, row);
            for (int colour = 1; colour <= kColours; ++colour) {
                const std::array<int, 6> ball = patternBalls(patternOf(word, colour));
                for (int split = 1; split <= 5; ++split)
                    written[row][colour][split] =
                        ball[split] == 2 ? split : written[row][colour][split - 1];
            }
        }
        for (const int count : {1, 3, 30}) {
            SCOPED_TRACE(count);
            const std::vector<SplitPlan> plans = bestSplits(p, count);
            ASSERT_EQ(plans.size(), static_cast<std::size_t>(count));
            EXPECT_EQ(plans.front().slides, sideBound(p));
            EXPECT_TRUE(plans.front().split == heldAtBest(p).split);
            const int last = plans.back().slides;
            std::vector<int> fewest(plans.size(), 1 << 30);
            SideSplits split{};
            for (int code = 0; code < 6 * 6 * 6 * 6 * 6; ++code) {
                for (int row = 1, rest = code; row <= rules::kRows; ++row, rest /= 6)
                    split[row] = static_cast<std::uint8_t>(rest % 6);
                const HeldSides held = heldSides(p, split);
                for (const auto& colourOf : assignments) {
                    bool asWritten = true;
                    int slides = 0;
                    for (int row = 1; row <= rules::kRows; ++row) {
                        asWritten =
                            asWritten && written[row][colourOf[row]][split[row]] == split[row];
                        slides += held.cost[colourOf[row] - 1][row - 1];
                    }
                    if (!asWritten) continue;
                    const auto kept =
                        std::find_if(plans.begin(), plans.end(),
                                     [&](const SplitPlan& plan) { return plan.split == split; });
                    if (kept == plans.end()) {
                        EXPECT_GE(slides, last);
                    } else {
                        int& f = fewest[static_cast<std::size_t>(kept - plans.begin())];
                        f = std::min(f, slides);
                    }
                }
            }
            for (std::size_t k = 0; k < plans.size(); ++k) {
                EXPECT_EQ(plans[k].slides, fewest[k]) << k;
                if (k > 0) {
                    EXPECT_LE(plans[k - 1].slides, plans[k].slides);
                }
            }
        }
    }
}

// Kept up to date slide by slide, as the beam does, the counts stay what they would be if
// counted afresh with the same splits; shifts change nothing in them.
TEST(HeldSidesTest, KeptUpToDateAlongRandomPlay) {
    std::mt19937 random(3);
    for (int game = 0; game < 6; ++game) {
        Position p = randomReachable(random, 50);
        HeldSides held = heldAtBest(p);
        testing::playHeld(
            p, held, random, 300,
            [&](const Move& m, const Position& now, const HeldSides& after, const HeldSides& before,
                const HeldSlide* slide) {
                if (slide != nullptr) {
                    EXPECT_EQ(heldEstimateAfter(before, rowPatterns(now), slide->row, slide->colour,
                                                slide->fromPlace, slide->toPlace),
                              heldEstimate(after));
                }
                const HeldSides fresh = heldSides(now, after.split);
                ASSERT_TRUE(after == fresh) << m.text() << "\n" << now.text();
                EXPECT_GE(heldEstimate(after), sideBound(now));
            });
    }
}

}  // namespace
}  // namespace rs::game::solver
