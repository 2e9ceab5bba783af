#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/puzzle/rules.h"
#include "game/solver/position.h"
#include "game/solver/search.h"
#include "game/solver/solution.h"

// The step the beam and the exact search take (a column brought to a state, then one slide),
// the slides in the order they are tried, and a solution made of steps.

namespace rs::game::solver {

/// One step of the search: bring at most one column to a shift state, then one slide.
struct Step {
    rules::ParkColumn column = rules::ParkColumn::None;
    std::int8_t fromState = 0;
    std::int8_t toState = 0;
    Move slide;

    int shifts() const { return std::abs(toState - fromState); }
};

/// Adds the moves of `step` to `out`: its shifts, then its slide.
void appendStep(const Step& step, std::vector<Move>& out);

/// A slide a step may end with: the rules' slide and the move a player makes for it.
struct SlideAt {
    rules::Slide slide;
    Move move;
};

/// The slides worth trying, in the order the search tries them: [0] every slide, [1] those into
/// or out of the left column, [2] the right column's.
const std::array<std::vector<SlideAt>, 3>& slideLists();

/// The steps from a position: a slide from the position itself, or from it with one column
/// brought to another state first. A shift matters only to a slide into or out of that column,
/// so shifted states offer only those.
class Steps {
public:
    explicit Steps(const Position& base) {
        m_from[0] = base;
        m_list[0] = 0;
        m_count = 1;
        for (const rules::ParkColumn column : {rules::ParkColumn::Left, rules::ParkColumn::Right}) {
            const int now = base.shiftState(column);
            for (int state = rules::kRaised; state <= rules::kLowered; ++state) {
                if (state == now) continue;
                Position& shifted = m_from[static_cast<std::size_t>(m_count)];
                shifted = base;
                if (!shiftTo(shifted, column, state)) continue;
                Step& step = m_shift[static_cast<std::size_t>(m_count)];
                step.column = column;
                step.fromState = static_cast<std::int8_t>(now);
                step.toState = static_cast<std::int8_t>(state);
                m_list[static_cast<std::size_t>(m_count)] =
                    column == rules::ParkColumn::Left ? 1 : 2;
                ++m_count;
            }
        }
    }

    /// Calls `fn(from, slide, step)` for every step: the step plays `slide` from `from`, which
    /// lives as long as this. Nothing is played, so a caller that has seen where a step leads
    /// need not copy a position to find out.
    template <class Fn>
    void forEach(Fn&& fn) const {
        const std::array<std::vector<SlideAt>, 3>& lists = slideLists();
        for (std::size_t k = 0; k < static_cast<std::size_t>(m_count); ++k) {
            const Position& from = m_from[k];
            for (const SlideAt& at : lists[m_list[k]]) {
                if (!rules::canSlide(from.slotEmpty, at.slide) ||
                    from.cell[at.slide.from] == kNoBall) {
                    continue;
                }
                Step step = m_shift[k];
                step.slide = at.move;
                fn(from, at, step);
            }
        }
    }

private:
    std::array<Position, 5> m_from;
    std::array<Step, 5> m_shift{};
    std::array<std::uint8_t, 5> m_list{};  // into slideLists()
    int m_count = 0;
};

/// The solution that plays `steps`, beside the lower bound `bound`.
Solution toSolution(const std::vector<Step>& steps, int bound);

}  // namespace rs::game::solver
