#pragma once

#include <vector>

#include "game/solver/position.h"

// What every search of the solver hands back.

namespace rs::game::solver {

struct Solution {
    bool found = false;
    std::vector<Move> moves;
    int slides = 0;
    int shifts = 0;
    /// No solution of the position has fewer slides than this.
    int lowerBound = 0;
};

}  // namespace rs::game::solver
