#pragma once

#include <algorithm>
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

/// The five colours' patterns of a row as bytes of one word (a pattern is below 3^5 = 243, so
/// the sums never carry): [position - 1][colour] is what a ball of `colour`, or none, at that
/// position adds.
using PatternWords = std::array<std::array<std::uint64_t, kColours + 1>, 5>;
const PatternWords& patternWords();
/// The word of `row` of `p`; searches ask for it on every slide.
inline std::uint64_t patternWord(const Position& p, int row) {
    static const PatternWords& words = patternWords();
    const std::uint8_t* cells = &p.cell[rules::slotIndex(row, 1)];
    return words[0][cells[0]] + words[1][cells[1]] + words[2][cells[2]] + words[3][cells[3]] +
           words[4][cells[4]];
}
/// The pattern for colour `colour` (1..5) in a row's word.
inline int patternOf(std::uint64_t word, int colour) {
    return static_cast<int>((word >> (8 * (colour - 1))) & 0xFF);
}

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

/// How the balls of one colour that stand away from one row can come into it: fromLeft[n] is
/// the least their ways in cost when n of them come from the left and the rest from the right.
struct Ways {
    std::array<std::uint8_t, 6> fromLeft{};  // kNever past `outside`
    std::uint8_t outside = 0;                // how many stand away
};
/// The ways of the balls whose words (wayWords) sum to `word`.
inline Ways waysIn(std::uint32_t word) {
    static const auto& least = leastExtras();
    const std::array<std::int8_t, 6>& extra = least[word >> 8];
    const int sum = static_cast<int>(word & 0xFF);  // all from the right
    Ways w;
    w.outside = static_cast<std::uint8_t>(extra[0]);
    w.fromLeft[0] = static_cast<std::uint8_t>(sum);
    for (int n = 1; n <= 5; ++n)
        w.fromLeft[n] = n <= extra[0] ? static_cast<std::uint8_t>(sum + extra[n]) : kNever;
    return w;
}
/// The least a row costs to fill: its own slides `own` by how many come in from the left
/// (splitCosts) and the ways in of those that come. kNever where no way is open: past
/// `outside`, and where the row cannot take n, a term is kNever or more.
[[gnu::always_inline]] inline int entryCost(const std::array<std::uint8_t, 6>& own,
                                            const Ways& ways) {
    int best = kNever;
    for (int n = 0; n <= 5; ++n) best = std::min(best, own[n] + ways.fromLeft[n]);
    return best;
}

}  // namespace rs::game::solver
