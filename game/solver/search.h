#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/puzzle/rules.h"
#include "game/solver/position.h"

// Parts the solver's searches share: the rules' slides by slot, bringing a column to a state,
// the cheapest assignment of five things to five places, and the open list of a search whose
// costs are small whole numbers. Hashing positions is keys.h's.

namespace rs::game::solver {

/// The rules' slide for every source slot and direction (-1 at [0], +1 at [1]).
const std::array<std::array<std::optional<rules::Slide>, 2>, rules::kSlots>& slideTable();

/// `from` after `slide`, which the rules allow there: what apply() does, without looking the
/// slide up again.
inline Position played(const Position& from, const rules::Slide& slide) {
    Position next = from;
    next.slotEmpty[slide.to] = false;
    next.slotEmpty[slide.from] = true;
    next.cell[slide.to] = next.cell[slide.from];
    next.cell[slide.from] = kNoBall;
    return next;
}

/// Where each colour's balls stand, by place (placeOf), which shifts do not change: [colour - 1].
using Places = std::array<std::array<std::uint8_t, 5>, kColours>;
Places placesOf(const Position& p);

/// Brings `column` to `state` through the rules' own shifts, adding them to `out` if given;
/// false when the rules refuse one.
bool shiftTo(Position& p, rules::ParkColumn column, int state, std::vector<Move>* out = nullptr);

/// The least sum of `cost(i, j)` over the ways to give each of five things i a different one
/// of five places j: a dynamic programme over the sets of places given to the first things,
/// unrolled, as the searches ask for it on every state they look at.
template <class Cost>
int cheapestAssignment(Cost&& cost) {
    // For every set of places, the set without one of them, in the order of the sets.
    struct Link {
        std::uint8_t set;
        std::uint8_t from;
        std::uint8_t place;
        std::uint8_t thing;  // the number of places in the set, less one
    };
    static constexpr std::array<Link, 80> kLinks = [] {
        std::array<Link, 80> links{};
        int n = 0;
        for (int set = 1; set < 32; ++set) {
            int size = 0;
            for (int j = 0; j < 5; ++j) size += (set >> j) & 1;
            for (int j = 0; j < 5; ++j) {
                if ((set & (1 << j)) == 0) continue;
                links[static_cast<std::size_t>(n++)] =
                    Link{static_cast<std::uint8_t>(set), static_cast<std::uint8_t>(set ^ (1 << j)),
                         static_cast<std::uint8_t>(j), static_cast<std::uint8_t>(size - 1)};
            }
        }
        return links;
    }();
    std::array<int, 32> best{};
    for (int set = 1; set < 32; ++set) best[static_cast<std::size_t>(set)] = 1 << 28;
#pragma GCC unroll 80
    for (std::size_t k = 0; k < kLinks.size(); ++k) {
        const Link& link = kLinks[k];
        best[link.set] = std::min(best[link.set], best[link.from] + cost(link.thing, link.place));
    }
    return best[31];
}

/// Entries by a small whole-number cost, the newest of the lowest cost first (so, among equals,
/// the deepest of a search that pushes children after their parent).
class BucketQueue {
public:
    void push(int entry, int cost) {
        if (static_cast<int>(m_buckets.size()) <= cost)
            m_buckets.resize(static_cast<std::size_t>(cost) + 1);
        m_buckets[static_cast<std::size_t>(cost)].push_back(entry);
        m_lowest = std::min(m_lowest, cost);
    }
    /// The next entry, or -1 when there is none.
    int pop() {
        for (; m_lowest < static_cast<int>(m_buckets.size()); ++m_lowest) {
            std::vector<int>& bucket = m_buckets[static_cast<std::size_t>(m_lowest)];
            if (!bucket.empty()) {
                const int entry = bucket.back();
                bucket.pop_back();
                return entry;
            }
        }
        return -1;
    }

private:
    std::vector<std::vector<int>> m_buckets;
    int m_lowest = 0;
};

}  // namespace rs::game::solver
