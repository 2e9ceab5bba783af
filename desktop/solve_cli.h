#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace rs::desktop {

/// "rowshift --solve [N]": prints a solution of the Nth deal of a fresh process (default 1),
/// one move a line, then a line with the counts. Returns nullopt when the command line does not
/// ask for it, else the exit status (0 printed, 1 no solution found, 2 bad command line).
std::optional<int> runSolveCommand(const std::vector<std::string>& args, std::FILE* out,
                                   std::FILE* err);

/// The lines --help adds for the solver's options and script command.
std::string solverUsage();

}  // namespace rs::desktop
