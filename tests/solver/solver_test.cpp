#include <array>
#include <atomic>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "game/puzzle/deal.h"
#include "game/solver/position.h"
#include "game/solver/solver.h"

namespace rs::game::solver {
namespace {

using Rows = std::array<std::string_view, 7>;
using rules::ParkColumn;
using rules::Shift;

Position fromRows(const Rows& rows, int left = rules::kCentred, int right = rules::kCentred) {
    std::string error;
    const std::optional<Position> p = Position::fromText(rows, left, right, &error);
    EXPECT_TRUE(p.has_value()) << error;
    return p.value_or(Position{});
}

// The fewest slides that solve `start`, by breadth-first search over slides with shifts free;
// -1 beyond `limit` slides.
int fewestSlides(const Position& start, int limit) {
    struct KeyLess {
        bool operator()(const PositionKey& a, const PositionKey& b) const {
            return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo;
        }
    };
    std::set<PositionKey, KeyLess> seen{start.key()};
    std::vector<Position> layer{start};
    for (int slides = 0; slides <= limit; ++slides) {
        // Close the layer under shifts, which cost no slide.
        for (std::size_t i = 0; i < layer.size(); ++i) {
            if (layer[i].solved()) return slides;
            for (const Move& m : legalMoves(layer[i])) {
                if (m.kind != Move::Kind::Shift) continue;
                Position next = layer[i];
                apply(next, m);
                if (seen.insert(next.key()).second) layer.push_back(next);
            }
        }
        std::vector<Position> following;
        for (const Position& p : layer) {
            for (const Move& m : legalMoves(p)) {
                if (m.kind != Move::Kind::Slide) continue;
                Position next = p;
                apply(next, m);
                if (seen.insert(next.key()).second) following.push_back(next);
            }
        }
        layer = std::move(following);
    }
    return -1;
}

void expectSolves(const Position& start, const Solution& solution) {
    ASSERT_TRUE(solution.found);
    const std::optional<Position> end = replay(start, solution.moves);
    ASSERT_TRUE(end.has_value()) << "a move the screen would refuse";
    EXPECT_TRUE(end->solved()) << end->text();
    int slides = 0;
    for (const Move& m : solution.moves) slides += m.kind == Move::Kind::Slide ? 1 : 0;
    EXPECT_EQ(solution.slides, slides);
    EXPECT_EQ(solution.shifts, static_cast<int>(solution.moves.size()) - slides);
    EXPECT_LE(solution.lowerBound, solution.slides);
}

TEST(SolverTest, SolvedPositionNeedsNoMoveWhateverTheColumns) {
    const Rows solved{".......", ".GGGGG.", ".RRRRR.", ".PPPPP.", ".BBBBB.", ".YYYYY.", "......."};
    for (const auto& [left, right] : {std::pair{2, 2}, std::pair{1, 3}, std::pair{3, 1}}) {
        const Position p = fromRows(solved, left, right);
        const Solution s = solve(p);
        EXPECT_TRUE(s.found);
        EXPECT_TRUE(s.moves.empty());
        EXPECT_EQ(s.slides, 0);
        EXPECT_EQ(s.shifts, 0);
        EXPECT_EQ(s.lowerBound, 0);
        EXPECT_FALSE(nextMove(p).has_value());
    }
}

TEST(SolverTest, ShortPositionsGetTheirBestSolution) {
    struct Case {
        const char* name;
        Rows rows;
        int left;
        int right;
        std::vector<Move> best;
    };
    const Case cases[] = {
        {"one ball parked",
         {".......", "R.RRRR.", ".GGGGG.", ".BBBBB.", ".YYYYY.", ".PPPPP.", "......."},
         2,
         2,
         {Move::slide(1, 0, 1)}},
        {"one ball above the board",
         {"R......", "..RRRR.", ".GGGGG.", ".BBBBB.", ".YYYYY.", ".PPPPP.", "......."},
         1,
         2,
         {Move::shiftOf(ParkColumn::Left, Shift::Down), Move::slide(1, 0, 1)}},
        {"one ball below the board, the other column raised",
         {".......", ".RRRRR.", ".GGGGG.", ".BBBBB.", ".YYYYY.", ".PPPP..", "......P"},
         1,
         3,
         {Move::shiftOf(ParkColumn::Right, Shift::Up), Move::slide(5, 6, -1)}},
        {"two rows trade a ball at the same end",
         {".......", ".RRRRG.", ".GGGGR.", ".BBBBB.", ".YYYYY.", ".PPPPP.", "......."},
         2,
         2,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Position p = fromRows(c.rows, c.left, c.right);
        const Solution s = solve(p);
        expectSolves(p, s);
        const int fewest = fewestSlides(p, 6);
        ASSERT_GT(fewest, 0);
        EXPECT_EQ(s.slides, fewest);
        EXPECT_LE(s.lowerBound, fewest);
        if (!c.best.empty()) {
            EXPECT_EQ(s.moves, c.best);
        }
    }
}

// Scrambles of a few moves from a solved board: the bound never exceeds the true fewest
// slides, and the solver finds that many.
TEST(SolverTest, LowerBoundHoldsAndShortScramblesAreSolvedBest) {
    std::mt19937 random(2024);
    const Position solved =
        fromRows({".......", ".RRRRR.", ".GGGGG.", ".BBBBB.", ".YYYYY.", ".PPPPP.", "......."});
    int checked = 0;
    for (int round = 0; round < 12; ++round) {
        const Position p = scramble(solved, random, 3);
        const int fewest = fewestSlides(p, 3);
        ASSERT_GE(fewest, 0) << p.text();
        if (fewest == 0) continue;
        ++checked;
        EXPECT_LE(lowerBound(p), fewest) << p.text();
        const Solution s = solve(p);
        expectSolves(p, s);
        EXPECT_EQ(s.slides, fewest) << p.text();
        const Solution exact = solveExact(p);
        expectSolves(p, exact);
        EXPECT_EQ(exact.slides, fewest) << p.text();
    }
    EXPECT_GT(checked, 6);
}

// The exact solver against breadth-first search where both can finish: scrambles of up to four
// slides, also with balls left parked or off the board and the columns shifted, and the end of
// a deal's solution. The bound never exceeds the optimum, and the search never beats it.
TEST(ExactSolverTest, MatchesBreadthFirstSearchAndTheBoundStaysBelow) {
    std::mt19937 random(77);
    std::vector<Position> cases;
    const Position solved =
        fromRows({".......", ".RRRRR.", ".GGGGG.", ".BBBBB.", ".YYYYY.", ".PPPPP.", "......."});
    for (int round = 0; round < 10; ++round) {
        cases.push_back(scramble(solved, random, 3 + round % 2));
    }
    cases.push_back(fromRows(
        {"R......", "..RRRR.", ".GGGGG.", ".BBBBB.", ".YYYYY.", ".PPPP..", "......P"}, 1, 3));
    // Four slides before the end of the first deal's solution.
    SolveOptions quick;
    quick.beamWidth = 48;
    {
        Position p = Position::fromDeal(firstDeals(1)[0]);
        const Solution s = solve(p, quick);
        ASSERT_TRUE(s.found);
        int left = s.slides;
        for (const Move& m : s.moves) {
            if (left == 4) break;
            apply(p, m);
            left -= m.kind == Move::Kind::Slide ? 1 : 0;
        }
        cases.push_back(p);
    }
    for (const Position& p : cases) {
        SCOPED_TRACE(p.text());
        const int fewest = fewestSlides(p, 4);
        ASSERT_GE(fewest, 0);
        const Solution exact = solveExact(p);
        expectSolves(p, exact);
        EXPECT_EQ(exact.slides, fewest);
        EXPECT_LE(exact.lowerBound, fewest);
        EXPECT_GE(solve(p, quick).slides, fewest);
    }
}

TEST(ExactSolverTest, GivesUpBeyondItsStates) {
    const Position p = Position::fromDeal(firstDeals(1)[0]);
    const Solution s = solveExact(p, 2000);
    EXPECT_FALSE(s.found);
    EXPECT_TRUE(s.moves.empty());
    EXPECT_EQ(s.lowerBound, lowerBound(p));
}

// The same position gives the same solution every time, also when solves run on several
// threads at once.
TEST(SolverTest, SolutionsAreTheSameOnEveryRunAndThreadCount) {
    SolveOptions quick;
    quick.beamWidth = 48;
    std::vector<Position> positions;
    for (const auto& deal : firstDeals(3)) positions.push_back(Position::fromDeal(deal));
    std::mt19937 random(5);
    positions.push_back(randomReachable(random, 500));
    std::vector<Solution> once;
    for (const Position& p : positions) once.push_back(solve(p, quick));
    for (std::size_t i = 0; i < positions.size(); ++i) {
        expectSolves(positions[i], once[i]);
        EXPECT_EQ(solve(positions[i], quick).moves, once[i].moves);
    }
    std::vector<Solution> together(positions.size() * 2);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < together.size(); ++i) {
        threads.emplace_back(
            [&, i] { together[i] = solve(positions[i % positions.size()], quick); });
    }
    for (std::thread& t : threads) t.join();
    for (std::size_t i = 0; i < together.size(); ++i) {
        EXPECT_EQ(together[i].moves, once[i % positions.size()].moves) << i;
    }
}

// However short the time, the narrow first pass finishes, so there is a solution.
TEST(SolverTest, ATimeBudgetAlwaysGivesASolution) {
    const Position p = Position::fromDeal(firstDeals(2)[1]);
    SolveOptions instant;
    instant.seconds = 1e-6;
    const Solution s = solve(p, instant);
    expectSolves(p, s);
    EXPECT_EQ(s.lowerBound, lowerBound(p));
}

// The search's solution goes through the shortening pass unless the pass is off: never longer,
// and shorter where a narrow beam left a detour.
TEST(SolverTest, SolutionsGoThroughTheShorteningPass) {
    SolveOptions narrow;
    narrow.beamWidth = 8;
    SolveOptions bare = narrow;
    bare.shorten.states = 0;
    int shorter = 0;
    for (const auto& deal : firstDeals(4)) {
        const Position p = Position::fromDeal(deal);
        const Solution plain = solve(p, bare);
        const Solution passed = solve(p, narrow);
        expectSolves(p, plain);
        expectSolves(p, passed);
        EXPECT_LE(passed.slides, plain.slides);
        shorter += passed.slides < plain.slides ? 1 : 0;
    }
    EXPECT_GT(shorter, 0);
}

TEST(SolverTest, FirstDealIsSolvedWithinItsBound) {
    // A narrow beam: the solution's accounting does not depend on the width.
    SolveOptions quick;
    quick.beamWidth = 48;
    const Position p = Position::fromDeal(firstDeals(1)[0]);
    const Solution s = solve(p, quick);
    expectSolves(p, s);
    EXPECT_GT(s.lowerBound, 0);
    EXPECT_EQ(s.lowerBound, lowerBound(p));
}

// The first deal's solution at the default effort, pinned: any change to the ranks, the ties,
// the passes or the shortening pass that changes one move shows here. A change meant to alter
// the solutions updates these figures, with tools/solver-identity's account of what changed.
TEST(SolverTest, FirstDealsSolutionAtTheDefaultEffortIsPinned) {
    const Position p = Position::fromDeal(firstDeals(1)[0]);
    const Solution s = solve(p);
    expectSolves(p, s);
    // FNV-1a over the moves as --solve prints them, one a line.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const Move& m : s.moves) {
        for (const char c : m.text() + "\n") {
            hash ^= static_cast<unsigned char>(c);
            hash *= 0x100000001b3ULL;
        }
    }
    EXPECT_EQ(s.slides, 80);
    EXPECT_EQ(s.shifts, 54);
    EXPECT_EQ(s.lowerBound, 72);
    EXPECT_EQ(hash, 0x59b45b6dd659f450ULL);
}

// A cancelled solve ends with nothing, by effort and under a time budget, with or without the
// shortening pass; the same solve not cancelled finds its solution.
TEST(SolverTest, ACancelledSolveEndsWithNothing) {
    const Position p = Position::fromDeal(firstDeals(1)[0]);
    std::atomic<bool> cancel{true};
    SolveOptions quick;
    quick.beamWidth = 48;
    SolveOptions timed;
    timed.seconds = 30;
    SolveOptions noPass = quick;
    noPass.shorten.states = 0;
    for (SolveOptions options : {quick, timed, noPass}) {
        options.cancel = &cancel;
        EXPECT_FALSE(solve(p, options).found);
    }
    cancel = false;
    quick.cancel = &cancel;
    EXPECT_TRUE(solve(p, quick).found);
}

// The narrowest effort --budget accepts solves the first deals (at the default passes); the
// docs hold the survey of many more.
TEST(SolverTest, TheLeastBudgetSolvesTheFirstDeals) {
    SolveOptions least;
    least.beamWidth = 16;
    least.shorten.states = 0;
    for (const auto& deal : firstDeals(30)) {
        const Position p = Position::fromDeal(deal);
        expectSolves(p, solve(p, least));
    }
}

TEST(SolverTest, NextMoveIsTheFirstMoveOfTheSolution) {
    SolveOptions quick;
    quick.beamWidth = 48;
    const Position p = Position::fromDeal(firstDeals(2)[1]);
    const Solution s = solve(p, quick);
    expectSolves(p, s);
    EXPECT_EQ(nextMove(p, quick), s.moves.front());
}

TEST(SolverTest, GivesUpWhenNoPassFindsASolution) {
    SolveOptions hopeless;
    hopeless.maxSlides = 2;
    hopeless.passes = 2;
    const Position p = Position::fromDeal(firstDeals(1)[0]);
    const Solution s = solve(p, hopeless);
    EXPECT_FALSE(s.found);
    EXPECT_TRUE(s.moves.empty());
    EXPECT_EQ(s.lowerBound, lowerBound(p));
    EXPECT_GT(s.lowerBound, 2);
}

TEST(SolverTest, FirstDealsAreThoseOfAFreshProcess) {
    rs::game::resetDealGenerator();
    const std::array<int, 25> first = rs::game::dealBoard();
    const std::array<int, 25> second = rs::game::dealBoard();
    const std::vector<std::array<int, 25>> deals = firstDeals(2);
    ASSERT_EQ(deals.size(), 2u);
    EXPECT_EQ(deals[0], first);
    EXPECT_EQ(deals[1], second);
    EXPECT_NE(first, second);
    // The game's next deal is the first one again, as in a new process.
    EXPECT_EQ(rs::game::dealBoard(), first);
    rs::game::resetDealGenerator();
}

}  // namespace
}  // namespace rs::game::solver
