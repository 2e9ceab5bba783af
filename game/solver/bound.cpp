#include "game/solver/bound.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "game/solver/search.h"

namespace rs::game::solver {
namespace {

// A row's board as its home colour sees it: 0 empty, 1 home, 2 other; five base-3 digits.
constexpr int kPatterns = 243;
constexpr int kNone = 1 << 20;
// Slides a ball spends crossing a row from one parking column to the other.
constexpr int kCrossing = rules::kPositions - 1;

// For one row pattern: the splits that differ (the other balls at or left of a split leave by
// the left end, the rest by the right), and for each the row's own slides by the number of
// balls from elsewhere that come in at the left end.
struct RowSplits {
    int count = 0;
    std::array<std::uint8_t, 6> split{};
    std::array<std::array<std::uint8_t, 6>, 6> cost{};  // [split index][from the left]
};

// The row's own slides for one split, as the per-row bound counts them, except that a home ball
// that leaves comes back at the end it left by, or crosses a whole row first. [from the left].
std::array<std::uint8_t, 6> splitCosts(const std::array<int, 6>& ball, int split) {
    constexpr int kHome = 1;
    int onRow = 0;
    for (int p = 1; p <= 5; ++p) onRow += ball[p] == kHome ? 1 : 0;
    const int outside = 5 - onRow;
    int exits = 0;
    int lastLeft = 0;
    int firstRight = 6;
    for (int p = 1; p <= 5; ++p) {
        if (ball[p] == kNoBall || ball[p] == kHome) continue;
        if (p <= split) {
            exits += p;
            lastLeft = p;
        } else {
            exits += 6 - p;
            if (firstRight == 6) firstRight = p;
        }
    }
    // Home balls in the way of a ball leaving go out first, by the same end.
    std::array<int, 5> stay{};
    int free = 0;
    int forcedLeft = 0;
    for (int p = 1; p <= 5; ++p) {
        if (ball[p] != kHome) continue;
        if (p < lastLeft) {
            exits += p;
            ++forcedLeft;
        } else if (p > firstRight) {
            exits += 6 - p;
        } else {
            stay[free++] = p;
        }
    }
    std::array<int, 6> best{};
    best.fill(kNone);
    // The kept home balls are a run stay[i..j); those before it leave left, after it right.
    for (int i = 0; i <= free; ++i) {
        for (int j = i; j <= free; ++j) {
            int cost = exits;
            for (int x = 0; x < i; ++x) cost += stay[x];
            for (int x = j; x < free; ++x) cost += 6 - stay[x];
            const int kept = j - i;
            const int leaving = onRow - kept;
            const int leftLeaving = forcedLeft + i;
            const int entering = 5 - kept;
            for (int left = 0; left <= entering; ++left) {
                const int right = entering - left;
                int a = cost + left * (left + 1) / 2 + right * (right + 1) / 2;
                for (int x = 0; x < kept; ++x) a += std::abs(stay[i + x] - (left + 1 + x));
                // `back` of the leaving home balls return at the left end.
                for (int back = 0; back <= leaving; ++back) {
                    const int n = left - back;
                    if (n < 0 || n > outside) continue;
                    const int swapped = std::abs(leftLeaving - back);
                    best[n] = std::min(best[n], a + kCrossing * swapped);
                }
            }
        }
    }
    std::array<std::uint8_t, 6> out{};
    for (int n = 0; n <= 5; ++n) out[n] = static_cast<std::uint8_t>(std::min(best[n], 255));
    return out;
}

const std::array<RowSplits, kPatterns>& splitTable() {
    static const auto table = [] {
        std::array<RowSplits, kPatterns> t{};
        for (int pattern = 0; pattern < kPatterns; ++pattern) {
            std::array<int, 6> ball{};
            int rest = pattern;
            for (int p = 1; p <= 5; ++p) {
                ball[p] = rest % 3;
                rest /= 3;
            }
            RowSplits& rs = t[pattern];
            // Splits that send the same balls left are one: 0, then each other ball's place.
            rs.split[rs.count] = 0;
            rs.cost[rs.count++] = splitCosts(ball, 0);
            for (int p = 1; p <= 5; ++p) {
                if (ball[p] != 2) continue;
                rs.split[rs.count] = static_cast<std::uint8_t>(p);
                rs.cost[rs.count++] = splitCosts(ball, p);
            }
        }
        return t;
    }();
    return table;
}

// What the bound needs of a position.
struct Layout {
    std::array<std::array<int, 6>, 6> colour{};   // [row][position 1..5], 0 for no ball
    std::array<std::array<int, 6>, 6> pattern{};  // [row][colour 1..5]
    Places places{};
};

Layout layoutOf(const Position& p) {
    Layout l;
    l.places = placesOf(p);
    for (int c = 0; c < kColours; ++c) {
        for (const std::uint8_t place : l.places[c]) {
            if (place < 25) l.colour[place / 5 + 1][place % 5 + 1] = c + 1;
        }
    }
    for (int row = 1; row <= rules::kRows; ++row) {
        for (int colour = 1; colour <= kColours; ++colour) {
            int pattern = 0;
            for (int pos = 5; pos >= 1; --pos) {
                const int v = l.colour[row][pos];
                pattern = 3 * pattern + (v == kNoBall ? 0 : v == colour ? 1 : 2);
            }
            l.pattern[row][colour] = pattern;
        }
    }
    return l;
}

// How a ball away from a row can come into it, as one word that sums without carries over a
// colour's five balls: the cost from the right in the low byte, then how many balls take each
// of the five values of (from the left less from the right), in base 6.
constexpr std::array<int, 5> kExtras{-kCrossing, 2 - kCrossing, 0, kCrossing - 2, kCrossing};
constexpr std::array<std::uint32_t, 5> kDigit{1, 6, 36, 216, 1296};

// [place][row - 1][0: it leaves its row by the left end, 1: by the right, 2: either].
using BallWords = std::array<std::array<std::array<std::uint32_t, 3>, rules::kRows>, kPlaces>;

const BallWords& ballWords() {
    static const BallWords table = [] {
        BallWords t{};
        for (int place = 0; place < kPlaces; ++place) {
            for (int row = 1; row <= rules::kRows; ++row) {
                for (int mode = 0; mode < 3; ++mode) {
                    int left;
                    int right;
                    if (place < 25) {
                        // Beyond two rows a ball stops on a row between: in and out again.
                        const int far = std::abs(place / 5 + 1 - row) > 2 ? 2 : 0;
                        left = mode == 1 ? kCrossing : far;
                        right = mode == 0 ? kCrossing : far;
                    } else {
                        // A parked ball's cell reaches three rows; its column is its side.
                        const bool inLeft = place < 30;
                        const int cell = inLeft ? place - 25 : place - 30;
                        const int near = row >= cell && row <= cell + 2 ? 0 : 2;
                        left = inLeft ? near : kCrossing;
                        right = inLeft ? kCrossing : near;
                    }
                    const auto v = std::find(kExtras.begin(), kExtras.end(), left - right);
                    t[place][row - 1][mode] = static_cast<std::uint32_t>(right) |
                                              kDigit[static_cast<std::size_t>(v - kExtras.begin())]
                                                  << 8;
                }
            }
        }
        return t;
    }();
    return table;
}

// By the counts of a word: how many balls, then the least extras for 1..5 of them.
const std::array<std::array<std::int8_t, 6>, 7776>& leastExtras() {
    static const auto table = [] {
        std::array<std::array<std::int8_t, 6>, 7776> t{};
        for (std::uint32_t counts = 0; counts < 7776; ++counts) {
            int n = 0;
            int sum = 0;
            for (std::size_t v = 0; v < kExtras.size(); ++v) {
                for (std::uint32_t k = counts / kDigit[v] % 6; k > 0 && n < 5; --k) {
                    sum += kExtras[v];
                    t[counts][static_cast<std::size_t>(++n)] = static_cast<std::int8_t>(sum);
                }
            }
            t[counts][0] = static_cast<std::int8_t>(n);
        }
        return t;
    }();
    return table;
}

// Row `row` filled with `colour` at the row's own costs `ownCosts`, the balls of `colour` on
// other rows leaving theirs by `split[their row]`, or by whichever end suits when `split` is
// null.
int rowCostWith(const Layout& l, int row, int colour, const std::array<std::uint8_t, 6>& ownCosts,
                const std::array<int, 6>* split) {
    static const BallWords& words = ballWords();
    static const auto& least = leastExtras();
    std::uint32_t word = 0;
    for (const std::uint8_t place : l.places[colour - 1]) {
        int mode = 0;
        if (place < 25) {
            const int from = place / 5 + 1;
            if (from == row) continue;
            mode = split == nullptr ? 2 : place % 5 + 1 <= (*split)[from] ? 0 : 1;
        }
        word += words[place][row - 1][mode];
    }
    const std::array<std::int8_t, 6>& extra = least[word >> 8];
    const int fromRight = static_cast<int>(word & 0xFF);
    int best = ownCosts[0] != 255 ? ownCosts[0] + fromRight : kNone;
    for (int k = 1; k <= extra[0]; ++k) {
        if (ownCosts[k] != 255) best = std::min(best, ownCosts[k] + fromRight + extra[k]);
    }
    return best;
}

// Row `row` filled with `colour`, its other balls leaving by split index `own`.
int rowCost(const Layout& l, int row, int colour, int own, const std::array<int, 6>* split) {
    return rowCostWith(l, row, colour,
                       splitTable()[l.pattern[row][colour]].cost[static_cast<std::size_t>(own)],
                       split);
}

}  // namespace

int sideBound(const Position& position) {
    const Layout l = layoutOf(position);
    const std::array<RowSplits, kPatterns>& splits = splitTable();
    // Each row and colour on its own, every ball free to come in at either end: no assignment
    // can cost less than the sum of these.
    std::array<std::array<int, 6>, 6> alone{};  // [row][colour]
    for (int row = 1; row <= rules::kRows; ++row) {
        for (int colour = 1; colour <= kColours; ++colour) {
            int best = kNone;
            const int count = splits[l.pattern[row][colour]].count;
            for (int k = 0; k < count; ++k)
                best = std::min(best, rowCost(l, row, colour, k, nullptr));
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
                total += rowCost(l, row, a.colour[row], index[row], &split);
                if (total + restAlone[row] >= best) total = kNone;
            }
            best = std::min(best, total);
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

}  // namespace rs::game::solver
