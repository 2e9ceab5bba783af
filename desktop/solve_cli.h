#pragma once

#include <cstdio>

#include "game/solver/solver.h"

namespace rs::desktop {

/// "rowshift --solve [N]": prints a solution of the Nth deal of a fresh process, one move a
/// line, then a line with the counts. Returns the exit status: 0 printed, 1 no solution found.
int runSolveCommand(int deal, std::FILE* out, std::FILE* err);
/// The same with a budget other than the default ("--solve N --budget B").
int runSolveCommand(int deal, const game::solver::SolveOptions& budget, std::FILE* out,
                    std::FILE* err);

}  // namespace rs::desktop
