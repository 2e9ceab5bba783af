#pragma once

#include <array>
#include <cstdint>

#include "game/solver/bound.h"
#include "game/solver/position.h"
#include "game/solver/row_bound.h"

// The order in which the beam keeps states. It keeps half of each layer by the per-row rank and
// half by the held rank, and takes the second half in a way that needs this rule:
//
//     the held rank of a state is never below its per-row rank.
//
// It holds because rank() grows with the bound, and every held cost (a colour's cost for a row
// with the row's split held, bound.h) is at least the per-row cost of the same colour and row,
// which is the least over all the splits and counts no crossing. A change to either rank must
// keep it: tests/solver/rank_test.cpp checks it over many positions, and the beam asserts it.

namespace rs::game::solver {

/// The parking cells: the first and last place of every row, and the columns' ends.
inline constexpr std::array<std::uint8_t, 14> kParking{0,  6,  7,  13, 14, 20, 21,
                                                       27, 28, 34, 35, 36, 37, 38};

inline int parkedBalls(const Position& p) {
    int parked = 0;
    for (const std::uint8_t flag : kParking) parked += p.cell[flag] != kNoBall ? 1 : 0;
    return parked;
}

/// In quarter slides: the bound, and a little for every ball parked off the board, since a
/// ball waits there only at a price the bound does not see (a cell taken from others, shifts
/// to bring it back).
inline int rank(int bound, int parked) {
    return 4 * bound + 3 * parked;
}

/// The per-row rank of `p`.
inline int rowRank(const Position& p) {
    return rank(rowBound(p), parkedBalls(p));
}

/// The held rank of `p`, whose held sides are `held`.
inline int heldRank(const Position& p, const HeldSides& held) {
    return rank(heldEstimate(held), parkedBalls(p));
}

}  // namespace rs::game::solver
