#pragma once

#include <array>
#include <cstdint>

#include "game/solver/position.h"

// What both lower bounds count of one row: its own slides for each way its other balls leave it,
// and how a ball standing away from it can come in.

namespace rs::game::solver {

/// A row's five board cells as one colour sees them, a base-3 digit each from position 1 up:
/// 0 no ball, 1 that colour (home), 2 another.
inline constexpr int kRowPatterns = 3 * 3 * 3 * 3 * 3;
/// [position 1..5] of a pattern, [0] unused.
std::array<int, 6> patternBalls(int pattern);

/// A cost that cannot be had.
inline constexpr std::uint8_t kNever = 255;
/// Slides a ball spends crossing a row's board from one parking column to the other.
inline constexpr int kCrossing = rules::kPositions - 1;

/// The least a row's own slides cost to end holding only its home colour, when its other balls
/// at or left of `split` (0..5) leave by the left end and the rest by the right, by how many of
/// the colour's balls from elsewhere come in at the left end ([n], kNever where that cannot be).
/// Every other ball walks out at its end; a home ball standing between such a ball and its
/// exit goes out first by the same end. Balls keep their order on a row's board, so the row ends
/// as the balls that came in from the left, the kept ones, then those from the right: one that
/// came in from the left and ends on column j slid j times since, and a kept ball slides at
/// least from where it stands to where it ends. A home ball that goes out and comes back at the
/// other end pays `swapCost` (0: it may come back at either).
std::array<std::uint8_t, 6> splitCosts(const std::array<int, 6>& ball, int split, int swapCost);

/// How a ball can come into a row, as a word that sums over a colour's five balls without
/// carries: the slides it needs besides its last way in when it comes from the right, in the low
/// byte, then, in base 6, how many balls take each value of (from the left less from the
/// right): -6, -4, 0, 4 or 6. [place (placeOf)][row - 1][0: a board ball that leaves its row by
/// the left end, 1: by the right, 2: by either]; 0 for a ball on the row's own board.
/// A trip through a parking column covers two rows at most, so a board ball more than two rows
/// away stops on a row between (in and out again, 2); a ball that comes in at the other side
/// from its parking column, or from the end it left its row by, crosses a whole row first.
using WayWords = std::array<std::array<std::array<std::uint32_t, 3>, rules::kRows>, kPlaces>;
const WayWords& wayWords();
/// By the counts of a summed word (word >> 8): how many balls, then the least extras for 1..5
/// of them coming in from the left.
const std::array<std::array<std::int8_t, 6>, 7776>& leastExtras();

}  // namespace rs::game::solver
