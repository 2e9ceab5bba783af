#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/log.h"
#include "game/solver/solver.h"

namespace rs::desktop {

/// The program's command line.
struct Options {
    int width = 1080;  // surface size in pixels
    int height = 1920;
    float zoom = 0;       // window pixels per surface pixel; 0 = fit the screen
    std::string assets;   // empty: the installed assets, else the source tree's
    std::string dataDir;  // empty: the per-user folder
    LogLevel logLevel = LogLevel::Info;
    bool headless = false;
    std::int64_t frames = -1;  // -1: not given
    std::string script;        // "-" = standard input
    std::string screenshot;
    /// Who draws: SDL2's renderer, or engine/gl on an OpenGL ES 3 context.
    enum class Renderer { Sdl, Gl };
    Renderer renderer = Renderer::Sdl;
    bool demo = false;  // the deal plays itself
    int solve = 0;      // --solve [N]: the deal to print a solution of; 0: not asked
    // --budget B with --solve: states kept a slide, or seconds; 0: the solver's default.
    int solveWidth = 0;
    double solveSeconds = 0;
    bool help = false;
    bool version = false;  // --version: print the program's version
};

/// The highest deal --solve takes.
inline constexpr int kMaxSolveDeal = 1'000'000;
/// The --budget widths: the least solved every deal and random position tried with room to
/// spare, the most is the solver's widest beam, which bounds its memory (docs/solver.md).
inline constexpr int kMinBudgetWidth = 16;
inline constexpr int kMaxBudgetWidth = game::solver::kMaxBeamWidth;
inline constexpr double kMaxBudgetSeconds = 3600;

/// Parses argv[1..]. False with a message for a bad or unknown flag or a bad combination.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);

/// The --help text: the flags, the script commands and the exit status.
std::string usage();

}  // namespace rs::desktop
