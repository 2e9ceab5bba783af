#include <array>
#include <chrono>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/solver/position.h"
#include "game/solver/shorten.h"
#include "game/solver/solver.h"

namespace rs::game::solver {
namespace {

using rules::ParkColumn;
using rules::Shift;

Position solvedBoard() {
    std::string error;
    const std::optional<Position> p = Position::fromText(
        {".......", ".RRRRR.", ".GGGGG.", ".BBBBB.", ".YYYYY.", ".PPPPP.", "......."},
        rules::kCentred, rules::kCentred, &error);
    EXPECT_TRUE(p.has_value()) << error;
    return p.value_or(Position{});
}

int slidesIn(const std::vector<Move>& moves) {
    int n = 0;
    for (const Move& m : moves) n += m.kind == Move::Kind::Slide ? 1 : 0;
    return n;
}

Solution solutionOf(std::vector<Move> moves) {
    Solution s;
    s.found = true;
    s.slides = slidesIn(moves);
    s.shifts = static_cast<int>(moves.size()) - s.slides;
    s.moves = std::move(moves);
    return s;
}

// The shortened solution replays on the model to a solved board, counts its own moves, and
// is no longer than the one it came from.
void expectShortened(const Position& start, const Solution& before, const Solution& after) {
    ASSERT_TRUE(after.found);
    const std::optional<Position> end = replay(start, after.moves);
    ASSERT_TRUE(end.has_value()) << "a move the screen would refuse";
    EXPECT_TRUE(end->solved()) << end->text();
    EXPECT_EQ(after.slides, slidesIn(after.moves));
    EXPECT_EQ(after.shifts, static_cast<int>(after.moves.size()) - after.slides);
    EXPECT_LE(after.slides, before.slides);
    if (after.slides == before.slides) {
        EXPECT_LE(after.shifts, before.shifts);
    }
    EXPECT_EQ(after.lowerBound, before.lowerBound);
}

// Fewest slides from `start` to every position up to shifts within `depth` slides, by
// breadth-first search over slides, each layer closed under the shifts (which cost none).
std::vector<std::pair<Position, int>> within(const Position& start, int depth) {
    const auto classOf = [](const Position& p) {
        const PositionKey k = p.shiftFreeKey();
        return std::pair{k.lo, k.hi};
    };
    std::map<std::pair<std::uint64_t, std::uint64_t>, int> seen{{classOf(start), 0}};
    std::vector<std::pair<Position, int>> out;
    std::vector<Position> layer{start};
    std::map<std::pair<std::uint64_t, std::uint64_t>, bool> exact;
    for (int slides = 0; slides <= depth; ++slides) {
        for (std::size_t i = 0; i < layer.size(); ++i) {
            for (const Move& m : legalMoves(layer[i])) {
                if (m.kind != Move::Kind::Shift) continue;
                Position next = layer[i];
                apply(next, m);
                const PositionKey k = next.key();
                if (exact.emplace(std::pair{k.lo, k.hi}, true).second) layer.push_back(next);
            }
        }
        for (const Position& p : layer) out.emplace_back(p, seen.at(classOf(p)));
        if (slides == depth) break;
        std::vector<Position> following;
        for (const Position& p : layer) {
            for (const Move& m : legalMoves(p)) {
                if (m.kind != Move::Kind::Slide) continue;
                Position next = p;
                apply(next, m);
                if (!seen.emplace(classOf(next), slides + 1).second) continue;
                const PositionKey k = next.key();
                exact.emplace(std::pair{k.lo, k.hi}, true);
                following.push_back(next);
            }
        }
        layer = std::move(following);
    }
    return out;
}

TEST(ShortenTest, StretchBoundNeverExceedsTheFewestSlides) {
    // Around a solved board, a scrambled one and one with balls parked off the board and the
    // columns shifted: every position within a few slides, both ways round.
    std::mt19937 random(77);
    Position parked = solvedBoard();
    for (const Move& m :
         {Move::slide(1, 1, -1), Move::shiftOf(ParkColumn::Left, Shift::Up), Move::slide(5, 5, 1),
          Move::shiftOf(ParkColumn::Right, Shift::Down), Move::slide(1, 2, -1)}) {
        ASSERT_TRUE(apply(parked, m)) << m.text();
    }
    const std::array<Position, 3> starts{solvedBoard(), scramble(solvedBoard(), random, 30),
                                         parked};
    for (const Position& start : starts) {
        int tight = 0;
        int checked = 0;
        // The solved board has few moves: one slide further there.
        for (const auto& [p, slides] : within(start, start.solved() ? 3 : 2)) {
            ++checked;
            ASSERT_LE(stretchBound(start, p), slides) << start.text() << "to\n" << p.text();
            ASSERT_LE(stretchBound(p, start), slides) << p.text() << "to\n" << start.text();
            // One slide moves one ball one place, which the bound always sees.
            if (slides == 1) {
                EXPECT_EQ(stretchBound(start, p), 1) << p.text();
            }
            tight += stretchBound(start, p) == slides ? 1 : 0;
        }
        EXPECT_GT(checked, 100);
        EXPECT_GT(tight, checked / 2);
    }
}

TEST(ShortenTest, CutsADetour) {
    // A solution of a scrambled board, then the same with detours put in halfway: a ball that
    // slides away and back, and one that goes into a column, waits while the column shifts and
    // another ball moves, and comes back.
    std::mt19937 random(5);
    const Position start = scramble(solvedBoard(), random, 14);
    const Solution plain = solveExact(start);
    ASSERT_TRUE(plain.found);
    const std::size_t half = plain.moves.size() / 2;
    Position middle = *replay(start, {plain.moves.begin(), plain.moves.begin() + half});

    // Any slide and its reverse.
    std::vector<Move> backAndForth;
    for (const Move& m : legalMoves(middle)) {
        if (m.kind != Move::Kind::Slide) continue;
        const Move back = Move::slide(m.row, m.position + m.direction, -m.direction);
        backAndForth = {m, back};
        break;
    }
    ASSERT_FALSE(backAndForth.empty());

    // Out into the left column on the first row that can, the column shifted down and up
    // again with another slide between, and back in.
    std::vector<Move> parkedAndBack;
    for (int row = 1; row <= rules::kRows && parkedAndBack.empty(); ++row) {
        Position p = middle;
        if (!apply(p, Move::slide(row, 1, -1))) continue;
        std::vector<Move> detour{Move::slide(row, 1, -1)};
        const Shift away = p.leftShift == rules::kLowered ? Shift::Up : Shift::Down;
        const Shift home = away == Shift::Up ? Shift::Down : Shift::Up;
        detour.push_back(Move::shiftOf(ParkColumn::Left, away));
        apply(p, detour.back());
        for (const Move& m : legalMoves(p)) {
            if (m.kind != Move::Kind::Slide || m.position == 0 || m.position == 6 ||
                m.position + m.direction == 0 || m.position + m.direction == 6) {
                continue;
            }
            detour.push_back(m);
            detour.push_back(Move::slide(m.row, m.position + m.direction, -m.direction));
            break;
        }
        detour.push_back(Move::shiftOf(ParkColumn::Left, home));
        detour.push_back(Move::slide(row, 0, 1));
        if (replay(middle, detour)) parkedAndBack = detour;
    }
    ASSERT_FALSE(parkedAndBack.empty());

    for (const std::vector<Move>& detour : {backAndForth, parkedAndBack}) {
        std::vector<Move> moves(plain.moves.begin(), plain.moves.begin() + half);
        moves.insert(moves.end(), detour.begin(), detour.end());
        moves.insert(moves.end(), plain.moves.begin() + half, plain.moves.end());
        const Solution longer = solutionOf(moves);
        ASSERT_GT(longer.slides, plain.slides);
        const Solution cut = shorten(start, longer);
        expectShortened(start, longer, cut);
        EXPECT_EQ(cut.slides, plain.slides);
        // A time budget already spent: nothing is looked at and nothing cut (the shifts may
        // still be put where the slides need them).
        ShortenOptions late;
        late.deadline = std::chrono::steady_clock::now() - std::chrono::seconds(1);
        ShortenStats stats;
        EXPECT_EQ(shorten(start, longer, late, &stats).slides, longer.slides);
        EXPECT_EQ(stats.searches, 0);
        EXPECT_EQ(stats.stretchesCut, 0);
    }
}

TEST(ShortenTest, NeverLongerAlwaysSolvesAndIsTheSameEveryRun) {
    // Narrow beams leave stretches an exact search can better: deals and random positions,
    // with a moderate effort and a small one.
    SolveOptions narrow;
    narrow.beamWidth = 3;
    narrow.shorten.states = 0;  // the search's own solutions
    std::vector<Position> starts;
    for (const auto& deal : firstDeals(2)) starts.push_back(Position::fromDeal(deal));
    std::mt19937 random(404);
    for (int n = 0; n < 2; ++n) starts.push_back(randomReachable(random, 1000 * n));
    ShortenOptions plain;
    plain.states = 20'000;
    ShortenOptions small;
    small.states = 2'000;
    int shortened = 0;
    for (const Position& start : starts) {
        const Solution before = solve(start, narrow);
        ASSERT_TRUE(before.found);
        for (const ShortenOptions& options : {plain, small}) {
            ShortenStats stats;
            const Solution after = shorten(start, before, options, &stats);
            expectShortened(start, before, after);
            EXPECT_LE(stats.states, options.states);
            shortened += after.slides < before.slides ? 1 : 0;
            const Solution again = shorten(start, before, options);
            EXPECT_EQ(again.moves, after.moves);
        }
    }
    EXPECT_GT(shortened, 0);
}

TEST(ShortenTest, KeepsWhatItCannotBetterOrDoesNotSolve) {
    std::mt19937 random(9);
    const Position start = scramble(solvedBoard(), random, 10);
    // The fewest slides already: nothing shorter exists.
    const Solution best = solveExact(start);
    ASSERT_TRUE(best.found);
    const Solution same = shorten(start, best);
    expectShortened(start, best, same);
    EXPECT_EQ(same.slides, best.slides);
    // Not a solution: handed back as it came.
    Solution broken = best;
    ASSERT_EQ(broken.moves.back().kind, Move::Kind::Slide);
    broken.moves.pop_back();
    EXPECT_EQ(shorten(start, broken).moves, broken.moves);
    Solution none;
    EXPECT_FALSE(shorten(start, none).found);
}

}  // namespace
}  // namespace rs::game::solver
