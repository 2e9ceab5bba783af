#pragma once

#include "game/solver/position.h"

// The lower bound reported beside a solution: slower than the beam's own per-row bound, and
// stronger, since it sees which end of its row a ball leaves by.

namespace rs::game::solver {

/// Fewest slides any solution of `position` needs, at least. Over the 120 ways to give the
/// colours their rows, and over the ends each row's other balls leave it by: each row's own
/// slides, as the per-row bound counts them, plus 6 for every ball that comes into its row at
/// the other end from the one it left its own row by (or from its parking column's side), since
/// to change sides it must cross a whole row, slides that no row's count holds.
int sideBound(const Position& position);

}  // namespace rs::game::solver
