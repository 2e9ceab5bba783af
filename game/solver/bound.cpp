#include "game/solver/bound.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/solver/rows.h"
#include "game/solver/search.h"

namespace rs::game::solver {
namespace {

constexpr int kNone = 1 << 20;

// For one row pattern: the splits that differ (the other balls at or left of a split leave by
// the left end, the rest by the right).
struct RowSplits {
    int count = 0;
    std::array<std::uint8_t, 6> split{};
};

const std::array<RowSplits, kRowPatterns>& splitTable() {
    static const auto table = [] {
        std::array<RowSplits, kRowPatterns> t{};
        for (int pattern = 0; pattern < kRowPatterns; ++pattern) {
            const std::array<int, 6> ball = patternBalls(pattern);
            RowSplits& rs = t[pattern];
            // Splits that send the same balls left are one: 0, then each other ball's place.
            rs.split[rs.count++] = 0;
            for (int p = 1; p <= 5; ++p) {
                if (ball[p] == 2) rs.split[rs.count++] = static_cast<std::uint8_t>(p);
            }
        }
        return t;
    }();
    return table;
}

// [pattern][split]: a row's own slides for every split, by the number of balls from elsewhere
// that come in at the left end.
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

// The tables the counts read, looked up once: a search asks for them on every slide.
struct Tables {
    const WayWords& words = wayWords();
    const OwnBySplit& own = ownBySplit();
};
const Tables& tables() {
    static const Tables t;
    return t;
}

// What a ball at `place` adds to its colour's word for `row`, a board ball leaving its row by
// `split[its row]`, or by whichever end suits when `split` is null: nothing on `row`'s own board.
[[gnu::always_inline]] inline std::uint32_t wayWord(const Tables& t, int place, int row,
                                                    const SideSplits* split) {
    int side = 0;
    if (place < 25) {
        side = split == nullptr ? 2 : place % 5 + 1 <= (*split)[place / 5 + 1] ? 0 : 1;
    }
    return t.words[place][row - 1][side];
}

// The summed words of the balls of `colour` on other rows and in the columns, for `row`.
std::uint32_t wordTo(const Layout& l, int row, int colour, const SideSplits* split) {
    const Tables& t = tables();
    std::uint32_t word = 0;
    for (const std::uint8_t place : l.places[colour - 1]) word += wayWord(t, place, row, split);
    return word;
}

// A row's cost for a colour: its own slides when its other balls leave by `split`, and the
// ways in of the colour's balls whose words sum to `word`; kNever where no way in is open.
[[gnu::always_inline]] inline std::uint8_t rowCost(const Tables& t, int pattern, int split,
                                                   std::uint32_t word) {
    return static_cast<std::uint8_t>(entryCost(t.own[pattern][split], waysIn(word)));
}

using HeldCosts = std::array<std::array<std::uint8_t, rules::kRows>, kColours>;

// The moved colour's words `word` and the costs `cost` after a slide along `row` that took a
// ball of `colour` from place `from` to `to`; `held` holds the other colours' words.
void slideHeld(std::array<std::uint32_t, rules::kRows>& word, HeldCosts& cost,
               const HeldSides& held, const RowPatterns& patterns, int row, int colour, int from,
               int to) {
    const Tables& t = tables();
    const int c = colour - 1;
    for (int r = 1; r <= rules::kRows; ++r) {
        std::uint32_t& w = word[r - 1];
        w = w - wayWord(t, from, r, &held.split) + wayWord(t, to, r, &held.split);
        if (r != row)
            cost[c][r - 1] = rowCost(t, patternOf(patterns[r - 1], colour), held.split[r], w);
    }
    // The slide's row changed for every colour.
    for (int k = 1; k <= kColours; ++k) {
        const std::uint32_t w = k == colour ? word[row - 1] : held.word[k - 1][row - 1];
        cost[k - 1][row - 1] = rowCost(t, patternOf(patterns[row - 1], k), held.split[row], w);
    }
}

// The least count over the assignments and splits, and with `plans`, the `keep` distinct plans
// of fewest slides.
int search(const Position& position, std::size_t keep, std::vector<SplitPlan>* plans);

}  // namespace

int sideBound(const Position& position) {
    return search(position, 0, nullptr);
}

std::vector<SplitPlan> bestSplits(const Position& position, int count) {
    std::vector<SplitPlan> plans;
    if (count > 0) search(position, static_cast<std::size_t>(count), &plans);
    return plans;
}

HeldSides heldSides(const Position& position, const SideSplits& split) {
    HeldSides held;
    held.split = split;
    const Layout l = layoutOf(position);
    const Tables& t = tables();
    for (int c = 0; c < kColours; ++c) {
        for (int row = 1; row <= rules::kRows; ++row) {
            const std::uint32_t word = wordTo(l, row, c + 1, &split);
            held.word[c][row - 1] = word;
            held.cost[c][row - 1] = rowCost(t, l.pattern[row][c + 1], split[row], word);
        }
    }
    return held;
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

// Keeps `split` among `plans`, the `keep` of fewest slides in the order they were met; returns
// what a plan must now come in under to be kept.
int keepPlan(std::vector<SplitPlan>& plans, std::size_t keep, int slides, const SideSplits& split) {
    const auto same = std::find_if(plans.begin(), plans.end(),
                                   [&](const SplitPlan& p) { return p.split == split; });
    if (same == plans.end() || slides < same->slides) {
        if (same != plans.end()) plans.erase(same);
        const auto at = std::upper_bound(plans.begin(), plans.end(), slides,
                                         [](int s, const SplitPlan& p) { return s < p.slides; });
        plans.insert(at, SplitPlan{slides, split});
        if (plans.size() > keep) plans.pop_back();
    }
    return plans.size() < keep ? kNone : plans.back().slides;
}

int search(const Position& position, std::size_t keep, std::vector<SplitPlan>* plans) {
    const Layout l = layoutOf(position);
    const Tables& t = tables();
    const std::array<RowSplits, kRowPatterns>& splits = splitTable();
    // Each row and colour on its own, every ball free to come in at either end: no assignment
    // can cost less than the sum of these.
    std::array<std::array<int, 6>, 6> alone{};  // [row][colour]
    for (int row = 1; row <= rules::kRows; ++row) {
        for (int colour = 1; colour <= kColours; ++colour) {
            const std::uint32_t word = wordTo(l, row, colour, nullptr);
            const int pattern = l.pattern[row][colour];
            int best = kNone;
            for (int k = 0; k < splits[pattern].count; ++k)
                best = std::min(best, int{rowCost(t, pattern, splits[pattern].split[k], word)});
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
    int limit = kNone;  // what a count must come in under to matter
    for (const Assignment& a : assignments) {
        // Sorted: no later assignment can do better.
        if (a.alone >= limit) break;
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
        SideSplits split{};
        for (int row = 1; row <= rules::kRows; ++row) split[row] = rowSplits[row]->split[0];
        while (true) {
            int total = 0;
            for (int row = 1; row <= rules::kRows && total < kNone; ++row) {
                const int colour = a.colour[row];
                total +=
                    rowCost(t, l.pattern[row][colour], split[row], wordTo(l, row, colour, &split));
                if (total + restAlone[row] >= limit) total = kNone;
            }
            if (total < limit) {
                best = std::min(best, total);
                limit = plans == nullptr ? best : keepPlan(*plans, keep, total, split);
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
