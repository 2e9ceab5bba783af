#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "game/solver/solver.h"

namespace rs::desktop {

/// "rowshift --solve [N] [--budget B]": prints a solution of the Nth deal of a fresh process
/// (default 1), one move a line, then a line with the counts. Returns nullopt when the command line
/// does not ask for it, else the exit status (0 printed, 1 no solution found, 2 bad command line).
std::optional<int> runSolveCommand(const std::vector<std::string>& args, std::FILE* out,
                                   std::FILE* err);

/// A --budget value: states a slide ("4096") or seconds ("10s"); nullopt when it is neither or
/// out of range.
std::optional<game::solver::SolveOptions> parseBudget(const std::string& text);

/// The lines --help adds for the solver's options and script command.
std::string solverUsage();

}  // namespace rs::desktop
