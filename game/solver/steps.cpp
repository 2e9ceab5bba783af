/*
 * Turns the search's steps into player moves and builds the slide lists that Steps::forEach walks.
 * toSolution() runs each step through appendStep(), so the move list keeps playing order, with a
 * step's shifts ahead of the slide that relies on them.
 */
#include "game/solver/steps.h"

namespace rs::game::solver {

void appendStep(const Step& step, std::vector<Move>& out) {
    if (step.column != rules::ParkColumn::None) {
        // A higher state is further down: a toState two above fromState gives two Down moves, one
        // state per move.
        const rules::Shift dir =
            step.toState > step.fromState ? rules::Shift::Down : rules::Shift::Up;
        for (int n = step.shifts(); n > 0; --n) out.push_back(Move::shiftOf(step.column, dir));
    }
    out.push_back(step.slide);
}

const std::array<std::vector<SlideAt>, 3>& slideLists() {
    // Built on the first call and shared from then on, so callers may keep references into it.
    static const auto lists = [] {
        std::array<std::vector<SlideAt>, 3> out;
        for (int row = 1; row <= rules::kRows; ++row) {
            for (int pos = 0; pos < rules::kPositions; ++pos) {
                for (const int dir : {-1, 1}) {
                    const int target = pos + dir;
                    if (target < 0 || target >= rules::kPositions) continue;
                    const std::optional<rules::Slide>& slide =
                        slideTable()[rules::slotIndex(row, pos)][dir < 0 ? 0 : 1];
                    if (!slide) continue;
                    const SlideAt at{*slide, Move::slide(row, pos, dir)};
                    out[0].push_back(at);
                    // A slide between positions 0 and 1 lands here in either direction, as well as
                    // in out[0].
                    if (pos == 0 || target == 0) out[1].push_back(at);
                    if (pos == 6 || target == 6) out[2].push_back(at);
                }
            }
        }
        return out;
    }();
    return lists;
}

Solution toSolution(const std::vector<Step>& steps, int bound) {
    Solution out;
    out.found = true;
    out.lowerBound = bound;
    for (const Step& step : steps) {
        appendStep(step, out.moves);
        out.shifts += step.shifts();
    }
    // Each step ends in exactly one slide, so the step count is the slide count.
    out.slides = static_cast<int>(steps.size());
    return out;
}

}  // namespace rs::game::solver
