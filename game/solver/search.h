#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "game/puzzle/rules.h"
#include "game/solver/position.h"

// Parts the solver's searches share: the rules' slides by slot, bringing a column to a state,
// and the open list of a search whose costs are small whole numbers.

namespace rs::game::solver {

/// The rules' slide for every source slot and direction (-1 at [0], +1 at [1]).
const std::array<std::array<std::optional<rules::Slide>, 2>, rules::kSlots>& slideTable();

/// Brings `column` to `state` through the rules' own shifts, adding them to `out` if given;
/// false when the rules refuse one.
bool shiftTo(Position& p, rules::ParkColumn column, int state, std::vector<Move>* out = nullptr);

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
