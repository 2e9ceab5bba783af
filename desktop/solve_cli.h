#pragma once

#include <cstdio>

namespace rs::desktop {

/// "rowshift --solve [N]": prints a solution of the Nth deal of a fresh process, one move a
/// line, then a line with the counts. Returns the exit status: 0 printed, 1 no solution found.
int runSolveCommand(int deal, std::FILE* out, std::FILE* err);

}  // namespace rs::desktop
