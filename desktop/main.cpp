// The desktop host of the game: a portrait window (or a headless run), the SDL2 backends, the
// frame loop, and scripted runs that drive and observe the game.

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "desktop/options.h"
#include "desktop/program.h"
#include "desktop/solve_cli.h"

#ifndef ROWSHIFT_VERSION
#define ROWSHIFT_VERSION "unknown"
#endif

int main(int argc, char** argv) {
    using namespace rs::desktop;
    const std::vector<std::string> args(argv + 1, argv + argc);
    Options options;
    std::string error;
    if (!parseOptions(args, options, error)) {
        std::fprintf(stderr, "rowshift: %s\nTry 'rowshift --help'.\n", error.c_str());
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(usage().c_str(), stdout);
        return kExitOk;
    }
    if (options.version) {
        std::printf("rowshift %s\n", ROWSHIFT_VERSION);
        return kExitOk;
    }
    if (options.solve > 0) {
        rs::game::solver::SolveOptions budget;
        if (options.solveWidth > 0) budget.beamWidth = options.solveWidth;
        budget.seconds = options.solveSeconds;
        return runSolveCommand(options.solve, budget, stdout, stderr);
    }
    Program program(std::move(options), std::cin);
    return program.run();
}
