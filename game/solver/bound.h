#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/solver/position.h"
#include "game/solver/rows.h"

// The lower bound reported beside a solution: slower than the beam's own per-row bound, and
// stronger, since it sees which end of its row a ball leaves by.

namespace rs::game::solver {

/// Fewest slides any solution of `position` needs, at least. Over the 120 ways to give the
/// colours their rows, and over the ends each row's other balls leave it by: each row's own
/// slides, as the per-row bound counts them, plus 6 for every ball that comes into its row at
/// the other end from the one it left its own row by (or from its parking column's side), since
/// to change sides it must cross a whole row, slides that no row's count holds.
int sideBound(const Position& position);

/// Each row's split: its other balls at or left of it leave the row by its left end, the rest by
/// the right. [row], 0..5.
using SideSplits = std::array<std::uint8_t, rules::kRows + 1>;

/// A plan for the ends the rows' other balls leave by, and what the side bound's counts come to
/// with it under the assignment of colours to rows it was met with.
struct SplitPlan {
    int slides = 0;
    SideSplits split{};
};

/// The `count` distinct plans of fewest slides among those the side bound weighs (each row's
/// split written as it is for the colour the row is given), fewest first; the first is the side
/// bound's own, its slides the side bound. At least one when `count` is above zero.
std::vector<SplitPlan> bestSplits(const Position& position, int count);

/// The side bound's counts with each row's split held (the end each of its other balls leaves
/// by), kept up to date slide by slide for a search to rank by: for every colour and row, the
/// colour's balls away from the row as summed way words (wayWords, rows.h) and the row's cost
/// for the colour. The least assignment over them is sideBound or more: a rank, not a bound.
struct HeldSides {
    std::array<std::array<std::uint32_t, rules::kRows>, kColours> word{};  // [colour-1][row-1]
    std::array<std::array<std::uint8_t, rules::kRows>, kColours> cost{};   // [colour-1][row-1]
    SideSplits split{};

    friend bool operator==(const HeldSides&, const HeldSides&) = default;
};
/// Every row's pattern word (patternWord, rows.h): [row - 1].
using RowPatterns = std::array<std::uint64_t, rules::kRows>;
inline RowPatterns rowPatterns(const Position& p) {
    RowPatterns patterns{};
    for (int row = 1; row <= rules::kRows; ++row) patterns[row - 1] = patternWord(p, row);
    return patterns;
}

/// With the given splits ([row]); with those of bestSplits' first, heldEstimate gives
/// sideBound.
HeldSides heldSides(const Position& position, const SideSplits& split);
/// After a slide along `row` that took a ball of `colour` (1..5) from place `from` to place
/// `to` (placeOf); `patterns` are the rows' after it.
void heldAfter(HeldSides& held, const RowPatterns& patterns, int row, int colour, int from, int to);
/// The least assignment of colours to rows over the held costs.
int heldEstimate(const HeldSides& held);
/// heldEstimate after heldAfter, with `held` left as it is.
int heldEstimateAfter(const HeldSides& held, const RowPatterns& patterns, int row, int colour,
                      int from, int to);

}  // namespace rs::game::solver
