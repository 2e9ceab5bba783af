/*
 * Fills the per-row cost table of a position and reduces it to one bound, the cheapest assignment
 * of colours to rows. The table of entry costs is built once and shared by later calls.
 */
#include "game/solver/row_bound.h"

#include <algorithm>

namespace rs::game::solver {

const std::array<std::array<std::uint8_t, 6>, kRowPatterns>& entryTable() {
    static const auto table = [] {
        std::array<std::array<std::uint8_t, 6>, kRowPatterns> t{};
        for (int pattern = 0; pattern < kRowPatterns; ++pattern) {
            // Starting from kNever lets the minimum below take over the first cost that is lower.
            t[pattern].fill(kNever);
            const std::array<int, 6> ball = patternBalls(pattern);
            for (int split = 0; split <= 5; ++split) {
                const std::array<std::uint8_t, 6> costs = splitCosts(ball, split, 0);
                for (int n = 0; n <= 5; ++n) t[pattern][n] = std::min(t[pattern][n], costs[n]);
            }
        }
        return t;
    }();
    return table;
}

void waysOf(const Position& p, int c, std::array<Ways, rules::kRows>& out) {
    waysOf(placesOf(p)[static_cast<std::size_t>(c)], out);
}

CostTable costTable(const Position& p) {
    // The first row's pass works out each colour's ways to all five rows; the later rows only read
    // them.
    WaysTable ways(p);
    CostTable cost{};
    for (int row = 1; row <= rules::kRows; ++row) {
        const std::uint64_t word = patternWord(p, row);
        for (int c = 0; c < kColours; ++c) {
            cost[c][row - 1] =
                static_cast<std::uint8_t>(entryCost(ways.at(c, row), patternOf(word, c + 1)));
        }
    }
    return cost;
}

int rowBound(const Position& p) {
    return bestAssignment(costTable(p));
}

}  // namespace rs::game::solver
