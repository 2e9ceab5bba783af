#pragma once

#include <array>
#include <cstdint>

#include "game/solver/position.h"
#include "game/solver/rows.h"
#include "game/solver/search.h"

// The per-row bound: each row's cost for each colour on its own (rows.h), kept in a table that
// a slide changes one row and one colour of, and the cheapest assignment of colours to rows over
// it. Weaker than the side bound (bound.h) and cheap enough for every state a search looks at;
// the beam and the exact search rank by it.

namespace rs::game::solver {

/// Cost of giving each colour each row: [colour - 1][row - 1].
using CostTable = std::array<std::array<std::uint8_t, rules::kRows>, kColours>;
/// Every colour's ways in, to every row: [colour - 1][row - 1].
using AllWays = std::array<std::array<Ways, rules::kRows>, kColours>;

/// The pattern of `row` for colour `colour` alone.
inline int rowPattern(const Position& p, int row, int colour) {
    return patternOf(patternWord(p, row), colour);
}

/// For a row's pattern and each number n of the colour's balls away from it that come in from
/// the left (the others from the right), the least the row's own slides cost, over the splits of
/// its other balls. Home balls that leave come back from either side at no extra cost.
const std::array<std::array<std::uint8_t, 6>, kRowPatterns>& entryTable();

/// The ways in of a colour whose five balls stand on `places`, to every row (a parked ball's
/// approach depends on its cell alone, so places serve in every shift state), each ball free to
/// come in at either end: the sum of the balls' words (rows.h) and the least extras for it.
inline void waysOf(const std::array<std::uint8_t, 5>& places, std::array<Ways, rules::kRows>& out) {
    static const WayWords& words = wayWords();
    for (int row = 1; row <= rules::kRows; ++row) {
        std::uint32_t word = 0;
        for (const std::uint8_t place : places) word += words[place][row - 1][2];
        out[row - 1] = waysIn(word);
    }
}

/// The ways in of colour `c` (0..4) to every row.
void waysOf(const Position& p, int c, std::array<Ways, rules::kRows>& out);

/// The least cost of filling a row whose board, as one colour sees it, is `pattern`, with that
/// colour, given the ways in of its balls that stand away.
[[gnu::always_inline]] inline int entryCost(const Ways& ways, int pattern) {
    static const std::array<std::array<std::uint8_t, 6>, kRowPatterns>& table = entryTable();
    return entryCost(table[static_cast<std::size_t>(pattern)], ways);
}

/// The ways in of every colour to every row, each worked out when first asked for. Shifts change
/// none of them (a parked ball's reach depends on its cell, not on where its column stands), nor
/// does a slide along a row, so a position's ways serve every step from it but those that take
/// a ball between the board and a column.
class WaysTable {
public:
    explicit WaysTable(const Position& p) : m_places(placesOf(p)) {}

    const Ways& at(int c, int row) {
        const unsigned bit = 1u << c;
        if ((m_done & bit) == 0) {
            waysOf(m_places[static_cast<std::size_t>(c)], m_ways[static_cast<std::size_t>(c)]);
            m_done |= bit;
        }
        return m_ways[static_cast<std::size_t>(c)][static_cast<std::size_t>(row - 1)];
    }

private:
    Places m_places;
    AllWays m_ways{};
    unsigned m_done = 0;
};

CostTable costTable(const Position& p);

/// The moved ball's colour (0..4) when `slide`, which led to `p`, took it between the board and
/// a parking column; -1 when it stayed on the board.
inline int crossedColour(const Position& p, const Move& slide) {
    const int to = slide.position + slide.direction;
    const bool crossed = to == 0 || to == 6 || slide.position == 0 || slide.position == 6;
    return crossed ? p.cell[rules::slotIndex(slide.row, to)] - 1 : -1;
}

/// The table after a slide along `row` that leaves that row's patterns as `word`
/// (patternWord), from its predecessor's table and ways (`ways(c, row)`): a shift changes
/// nothing in it, a slide changes its row, and the colour `moved` (0..4, or -1) of a ball that
/// crossed between the board and a parking column (whose ways in `movedWays(c, rows)` gives).
/// The other rows are read from `p`, the position before or after the slide.
template <class WaysOf, class MovedWays>
CostTable tableAfter(const CostTable& before, WaysOf&& ways, MovedWays&& movedWays,
                     const Position& p, int row, int moved, std::uint64_t word) {
    CostTable cost = before;
    for (int c = 0; c < kColours; ++c) {
        if (c != moved)
            cost[c][row - 1] =
                static_cast<std::uint8_t>(entryCost(ways(c, row), patternOf(word, c + 1)));
    }
    if (moved >= 0) {
        std::array<Ways, rules::kRows> rows;
        movedWays(moved, rows);
        for (int r = 1; r <= rules::kRows; ++r) {
            const int pattern = r == row ? patternOf(word, moved + 1) : rowPattern(p, r, moved + 1);
            cost[moved][r - 1] = static_cast<std::uint8_t>(entryCost(rows[r - 1], pattern));
        }
    }
    return cost;
}

/// The table after `slide`, which led to `p`.
template <class WaysOf, class MovedWays>
CostTable tableAfter(const CostTable& before, WaysOf&& ways, MovedWays&& movedWays,
                     const Position& p, const Move& slide) {
    return tableAfter(before, ways, movedWays, p, slide.row, crossedColour(p, slide),
                      patternWord(p, slide.row));
}

/// The patterns of `move`'s row after `slide` from `from`, without playing it: the slide changes
/// two cells of the row.
inline std::uint64_t rowWordAfter(const Position& from, const rules::Slide& slide,
                                  const Move& move) {
    static const PatternWords& words = patternWords();
    const int colour = from.cell[slide.from];
    const int to = move.position + move.direction;
    std::uint64_t word = patternWord(from, move.row);
    // Unsigned wrap-around is undone by the end: every byte ends where a row can be.
    if (move.position >= 1 && move.position <= 5)
        word = word - words[move.position - 1][colour] + words[move.position - 1][kNoBall];
    if (to >= 1 && to <= 5) word = word - words[to - 1][kNoBall] + words[to - 1][colour];
    return word;
}

/// The cheapest way to give the five colours five different rows: colours in order, over the
/// sets of rows already given.
inline int bestAssignment(const CostTable& cost) {
    return cheapestAssignment([&](int colour, int row) { return int{cost[colour][row]}; });
}

/// The bound the searches rank by: each row on its own, cheap enough for every state.
int rowBound(const Position& p);

}  // namespace rs::game::solver
