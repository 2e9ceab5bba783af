/*
 * Prices how one row can be filled with its home colour, for lower bounds on slides. splitCosts
 * covers the slides on the row itself, by how many balls from elsewhere enter at the left, while
 * wayWords packs what each ball spends getting there. Those words are summed over a colour's
 * balls, and the counts in the sum index leastExtras, which lets waysIn and entryCost join the two
 * halves. Each table is built on its first request and only read afterwards.
 */
#include "game/solver/rows.h"

#include <algorithm>
#include <cstdlib>

namespace rs::game::solver {

namespace {
// The values of (from the left less from the right) a way in takes, and their digits in a word.
constexpr std::array<int, 5> kWayExtra{-kCrossing, 2 - kCrossing, 0, kCrossing - 2, kCrossing};
// Powers of six: five balls give each value a count of 0 to 5, one base-6 digit, so summed counts
// stay below 6^5 = 7776.
constexpr std::array<std::uint32_t, 5> kWayDigit{1, 6, 36, 216, 1296};
}  // namespace

std::array<int, 6> patternBalls(int pattern) {
    std::array<int, 6> ball{};
    for (int p = 1; p <= 5; ++p) {
        // Pattern 5 = 2 + 1 * 3 gives another colour at position 1 and a home ball at 2.
        ball[p] = pattern % 3;
        pattern /= 3;
    }
    return ball;
}

const PatternWords& patternWords() {
    static const PatternWords table = [] {
        PatternWords t{};
        int weight = 1;
        for (int pos = 1; pos <= 5; ++pos, weight *= 3) {
            for (int colour = 0; colour <= kColours; ++colour) {
                for (int c = 0; c < kColours; ++c) {
                    const int digit = colour == kNoBall ? 0 : colour == c + 1 ? 1 : 2;
                    // Each colour fills its own byte, at most 2 * 81 = 162. A ball of colour 2 at
                    // position 3 adds 9 to the second byte and 18 to the others.
                    t[pos - 1][colour] |= static_cast<std::uint64_t>(digit * weight) << (8 * c);
                }
            }
        }
        return t;
    }();
    return table;
}

std::array<std::uint8_t, 6> splitCosts(const std::array<int, 6>& ball, int split, int swapCost) {
    constexpr int kHome = 1;
    constexpr int kNone = 1 << 20;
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
    std::array<int, 5> stay{};  // home balls free to stay, left to right
    int free = 0;
    int forcedLeft = 0;
    for (int p = 1; p <= 5; ++p) {
        if (ball[p] != kHome) continue;
        // This ball blocks one going out on the left. As lastLeft <= split < firstRight, no ball
        // is forced both ways.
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
                // Balls from the left end on columns 1 to `left`, and the kept ones follow. With
                // another colour at 1, home balls at 2 to 5, split 1 and all four kept, left = 1
                // costs 1 + 1 = 2 and left = 0 costs 1 + 1 + 4 = 6.
                int a = cost + left * (left + 1) / 2 + right * (right + 1) / 2;
                for (int x = 0; x < kept; ++x) a += std::abs(stay[i + x] - (left + 1 + x));
                // `back` of the leaving home balls come back at the left end.
                for (int back = 0; back <= leaving; ++back) {
                    const int n = left - back;
                    if (n < 0 || n > outside) continue;
                    // The difference is how many home balls must change ends, whichever way they
                    // go.
                    best[n] = std::min(best[n], a + swapCost * std::abs(leftLeaving - back));
                }
            }
        }
    }
    std::array<std::uint8_t, 6> out{};
    for (int n = 0; n <= 5; ++n) out[n] = static_cast<std::uint8_t>(std::min<int>(best[n], kNever));
    return out;
}

const WayWords& wayWords() {
    static const WayWords table = [] {
        WayWords t{};
        for (int place = 0; place < kPlaces; ++place) {
            for (int row = 1; row <= rules::kRows; ++row) {
                if (place < 25 && place / 5 + 1 == row) continue;  // on the row: not coming in
                for (int side = 0; side < 3; ++side) {
                    int left;
                    int right;
                    if (place < 25) {
                        const int far = std::abs(place / 5 + 1 - row) > 2 ? 2 : 0;
                        left = side == 1 ? kCrossing : far;
                        right = side == 0 ? kCrossing : far;
                    } else {
                        // Cell c stands level with rows c to c + 2 over the three shift states.
                        const bool inLeft = place < 30;
                        const int cell = inLeft ? place - 25 : place - 30;
                        const int near = row >= cell && row <= cell + 2 ? 0 : 2;
                        left = inLeft ? near : kCrossing;
                        right = inLeft ? kCrossing : near;
                    }
                    const auto v = std::find(kWayExtra.begin(), kWayExtra.end(), left - right);
                    // A ball leaving row 1 by the left for row 4 needs 2 from the left or 6 from
                    // the right: value -4, word 6 | 6 << 8.
                    t[place][row - 1][side] =
                        static_cast<std::uint32_t>(right) |
                        kWayDigit[static_cast<std::size_t>(v - kWayExtra.begin())] << 8;
                }
            }
        }
        return t;
    }();
    return table;
}

const std::array<std::array<std::int8_t, 6>, 7776>& leastExtras() {
    static const auto table = [] {
        std::array<std::array<std::int8_t, 6>, 7776> t{};
        for (std::uint32_t counts = 0; counts < t.size(); ++counts) {
            int n = 0;
            int sum = 0;
            for (std::size_t v = 0; v < kWayDigit.size(); ++v) {
                // Values rise with v, so each running sum is the least for n balls: counts 7 (one
                // -6, one -4) give -6, then -10. Stopping at five keeps the write inside the array
                // for indexes whose digits add up to more.
                for (std::uint32_t k = counts / kWayDigit[v] % 6; k > 0 && n < 5; --k) {
                    sum += kWayExtra[v];
                    t[counts][static_cast<std::size_t>(++n)] = static_cast<std::int8_t>(sum);
                }
            }
            t[counts][0] = static_cast<std::int8_t>(n);
        }
        return t;
    }();
    return table;
}

}  // namespace rs::game::solver
