#include "game/solver/bound.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "game/solver/rows.h"
#include "game/solver/search.h"

namespace rs::game::solver {
namespace {

constexpr int kNone = 1 << 20;

// For one row pattern: the splits that differ (the other balls at or left of a split leave by
// the left end, the rest by the right), and for each the row's own slides by the number of
// balls from elsewhere that come in at the left end.
struct RowSplits {
    int count = 0;
    std::array<std::uint8_t, 6> split{};
    std::array<std::array<std::uint8_t, 6>, 6> cost{};  // [split index][from the left]
};

const std::array<RowSplits, kRowPatterns>& splitTable() {
    static const auto table = [] {
        std::array<RowSplits, kRowPatterns> t{};
        for (int pattern = 0; pattern < kRowPatterns; ++pattern) {
            const std::array<int, 6> ball = patternBalls(pattern);
            RowSplits& rs = t[pattern];
            // Splits that send the same balls left are one: 0, then each other ball's place.
            rs.split[rs.count] = 0;
            rs.cost[rs.count++] = splitCosts(ball, 0, kCrossing);
            for (int p = 1; p <= 5; ++p) {
                if (ball[p] != 2) continue;
                rs.split[rs.count] = static_cast<std::uint8_t>(p);
                rs.cost[rs.count++] = splitCosts(ball, p, kCrossing);
            }
        }
        return t;
    }();
    return table;
}

using Splits = std::array<std::uint8_t, rules::kRows + 1>;  // [row]

// What the bound needs of a position.
struct Layout {
    std::array<std::array<int, 6>, 6> pattern{};  // [row][colour 1..5]
    Places places{};
};

Layout layoutOf(const Position& p) {
    Layout l;
    l.places = placesOf(p);
    for (int row = 1; row <= rules::kRows; ++row) {
        const std::uint64_t word = patternWord(p, row);
        for (int colour = 1; colour <= kColours; ++colour)
            l.pattern[row][colour] = patternOf(word, colour);
    }
    return l;
}

// How the balls of `colour` on other rows and in the columns can come into `row`, those on the
// board leaving their rows by `split[their row]` (a split, not an index), or by whichever end
// suits when `split` is null.
Ways waysTo(const Layout& l, int row, int colour, const std::array<int, 6>* split) {
    static const WayWords& words = wayWords();
    std::uint32_t word = 0;
    for (const std::uint8_t place : l.places[colour - 1]) {
        int side = 0;
        if (place < 25) {
            const int from = place / 5 + 1;
            side = split == nullptr ? 2 : place % 5 + 1 <= (*split)[from] ? 0 : 1;
        }
        word += words[place][row - 1][side];
    }
    return waysIn(word);
}

// Row `row` filled with `colour`, its other balls leaving by split index `own`; kNever where no
// way in is open.
int rowCost(const Layout& l, int row, int colour, int own, const Ways& ways) {
    return entryCost(splitTable()[l.pattern[row][colour]].cost[static_cast<std::size_t>(own)],
                     ways);
}

// [pattern][split]: a row's own slides for every split, as the side bound counts them.
using OwnBySplit = std::array<std::array<std::array<std::uint8_t, 6>, 6>, kRowPatterns>;
const OwnBySplit& ownBySplit() {
    static const auto table = [] {
        OwnBySplit t{};
        for (int pattern = 0; pattern < kRowPatterns; ++pattern) {
            const std::array<int, 6> ball = patternBalls(pattern);
            for (int split = 0; split <= 5; ++split)
                t[pattern][split] = splitCosts(ball, split, kCrossing);
        }
        return t;
    }();
    return table;
}

// The tables the held counts read, looked up once: a search asks for them on every slide.
struct HeldTables {
    const WayWords& words = wayWords();
    const OwnBySplit& own = ownBySplit();
    const std::array<std::array<std::int8_t, 6>, 7776>& least = leastExtras();
};
const HeldTables& heldTables() {
    static const HeldTables tables;
    return tables;
}

// What a ball at `place` adds to its colour's word for `row`, the board's balls leaving their
// rows by `split`: nothing on that row's own board.
[[gnu::always_inline]] inline std::uint32_t heldWord(const HeldTables& t, int place, int row,
                                                     const Splits& split) {
    int side = 0;
    if (place < 25) side = place % 5 + 1 <= split[place / 5 + 1] ? 0 : 1;
    return t.words[place][row - 1][side];
}

// entryCost with the ways in read straight from the word.
[[gnu::always_inline]] inline std::uint8_t heldCost(const HeldTables& t, std::uint32_t word,
                                                    int pattern, int split) {
    const std::array<std::uint8_t, 6>& cost = t.own[pattern][split];
    const std::array<std::int8_t, 6>& extra = t.least[word >> 8];
    int best = cost[0];
    for (int n = 1; n <= extra[0]; ++n) best = std::min(best, cost[n] + extra[n]);
    return static_cast<std::uint8_t>(std::min(best + static_cast<int>(word & 0xFF), int{kNever}));
}

using HeldCosts = std::array<std::array<std::uint8_t, rules::kRows>, kColours>;

// The moved colour's words `word` and the costs `cost` after a slide along `row` that took a
// ball of `colour` from place `from` to `to`; `held` holds the other colours' words.
void slideHeld(std::array<std::uint32_t, rules::kRows>& word, HeldCosts& cost,
               const HeldSides& held, const RowPatterns& patterns, int row, int colour, int from,
               int to) {
    const HeldTables& t = heldTables();
    const int c = colour - 1;
    for (int r = 1; r <= rules::kRows; ++r) {
        std::uint32_t& w = word[r - 1];
        w = w - heldWord(t, from, r, held.split) + heldWord(t, to, r, held.split);
        if (r != row)
            cost[c][r - 1] = heldCost(t, w, patternOf(patterns[r - 1], colour), held.split[r]);
    }
    // The slide's row changed for every colour.
    for (int k = 1; k <= kColours; ++k) {
        const std::uint32_t w = k == colour ? word[row - 1] : held.word[k - 1][row - 1];
        cost[k - 1][row - 1] = heldCost(t, w, patternOf(patterns[row - 1], k), held.split[row]);
    }
}

int search(const Position& position, Splits* bestSplit);

}  // namespace

int sideBound(const Position& position) {
    return search(position, nullptr);
}

HeldSides heldSides(const Position& position, const Splits& split) {
    HeldSides held;
    held.split = split;
    const Layout l = layoutOf(position);
    const HeldTables& t = heldTables();
    for (int c = 0; c < kColours; ++c) {
        for (int row = 1; row <= rules::kRows; ++row) {
            std::uint32_t word = 0;
            for (const std::uint8_t place : l.places[c]) word += heldWord(t, place, row, split);
            held.word[c][row - 1] = word;
            held.cost[c][row - 1] = heldCost(t, word, l.pattern[row][c + 1], split[row]);
        }
    }
    return held;
}

HeldSides heldSides(const Position& position) {
    Splits split{};
    search(position, &split);
    return heldSides(position, split);
}

void heldAfter(HeldSides& held, const RowPatterns& patterns, int row, int colour, int from,
               int to) {
    std::array<std::uint32_t, rules::kRows> word = held.word[colour - 1];
    slideHeld(word, held.cost, held, patterns, row, colour, from, to);
    held.word[colour - 1] = word;
}

int heldEstimate(const HeldSides& held) {
    return cheapestAssignment([&](int colour, int row) { return int{held.cost[colour][row]}; });
}

int heldEstimateAfter(const HeldSides& held, const RowPatterns& patterns, int row, int colour,
                      int from, int to) {
    std::array<std::uint32_t, rules::kRows> word = held.word[colour - 1];
    HeldCosts cost = held.cost;
    slideHeld(word, cost, held, patterns, row, colour, from, to);
    return cheapestAssignment([&](int c, int r) { return int{cost[c][r]}; });
}

namespace {

int search(const Position& position, Splits* bestSplit) {
    const Layout l = layoutOf(position);
    const std::array<RowSplits, kRowPatterns>& splits = splitTable();
    // Each row and colour on its own, every ball free to come in at either end: no assignment
    // can cost less than the sum of these.
    std::array<std::array<int, 6>, 6> alone{};  // [row][colour]
    for (int row = 1; row <= rules::kRows; ++row) {
        for (int colour = 1; colour <= kColours; ++colour) {
            const Ways ways = waysTo(l, row, colour, nullptr);
            int best = kNone;
            const int count = splits[l.pattern[row][colour]].count;
            for (int k = 0; k < count; ++k) best = std::min(best, rowCost(l, row, colour, k, ways));
            alone[row][colour] = best;
        }
    }
    struct Assignment {
        int alone = 0;
        std::array<int, 6> colour{};  // [row]
    };
    std::array<Assignment, 120> assignments{};
    {
        std::array<int, 5> perm{1, 2, 3, 4, 5};
        int n = 0;
        do {
            Assignment& a = assignments[static_cast<std::size_t>(n++)];
            for (int row = 1; row <= rules::kRows; ++row) {
                a.colour[row] = perm[row - 1];
                a.alone += alone[row][perm[row - 1]];
            }
        } while (std::next_permutation(perm.begin(), perm.end()));
    }
    std::stable_sort(assignments.begin(), assignments.end(),
                     [](const Assignment& x, const Assignment& y) { return x.alone < y.alone; });
    int best = kNone;
    for (const Assignment& a : assignments) {
        // Sorted: no later assignment can do better.
        if (a.alone >= best) break;
        std::array<int, 6> count{};
        std::array<const RowSplits*, 6> rowSplits{};
        std::array<int, 6> restAlone{};  // of the rows after each
        for (int row = rules::kRows; row >= 1; --row) {
            rowSplits[row] = &splits[l.pattern[row][a.colour[row]]];
            count[row] = rowSplits[row]->count;
            restAlone[row - 1] = restAlone[row] + alone[row][a.colour[row]];
        }
        // Every combination of the rows' splits, the last row's fastest.
        std::array<int, 6> index{};
        std::array<int, 6> split{};
        for (int row = 1; row <= rules::kRows; ++row) split[row] = rowSplits[row]->split[0];
        while (true) {
            int total = 0;
            for (int row = 1; row <= rules::kRows && total < kNone; ++row) {
                const int colour = a.colour[row];
                total += rowCost(l, row, colour, index[row], waysTo(l, row, colour, &split));
                if (total + restAlone[row] >= best) total = kNone;
            }
            if (total < best) {
                best = total;
                if (bestSplit != nullptr) {
                    for (int r = 1; r <= rules::kRows; ++r)
                        (*bestSplit)[r] = static_cast<std::uint8_t>(split[r]);
                }
            }
            int row = rules::kRows;
            while (row >= 1 && ++index[row] == count[row]) {
                index[row] = 0;
                split[row] = rowSplits[row]->split[0];
                --row;
            }
            if (row < 1) break;
            split[row] = rowSplits[row]->split[static_cast<std::size_t>(index[row])];
        }
    }
    return best;
}

}  // namespace
}  // namespace rs::game::solver
