#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <optional>
#include <vector>

#include "game/solver/position.h"
#include "game/solver/shorten.h"
#include "game/solver/solution.h"

// Finds a sequence of slides and column shifts that solves a position, preferring few slides
// (the counted moves) and then few shifts.

namespace rs::game::solver {

/// States per slide the search keeps by default.
inline constexpr int kDefaultBeamWidth = 1536;
/// The widest beam a solve keeps, by effort or under a time budget, which bounds its memory
/// (docs/solver.md, "Memory").
inline constexpr int kMaxBeamWidth = 16384;

/// How much to search. The default is an effort (states per slide), so a position gets the same
/// solution on every run and machine; more effort or time gives shorter solutions on average.
struct SolveOptions {
    /// States kept per slide in the first two passes; the next two keep half as many again,
    /// the fifth twice as many, and so on; never more than kMaxBeamWidth.
    int beamWidth = kDefaultBeamWidth;
    /// Passes tried before giving up. A pass gives up when it stalls (its bound stops falling
    /// for a long stretch) unless it is the last; a first solution that is very long gets one
    /// more pass, and the shorter of the two is kept.
    int passes = 5;
    /// A pass that has not solved within this many slides gives up.
    int maxSlides = 400;
    /// Above zero: a time budget in seconds instead of the effort above. A narrow beam that
    /// always finishes, then the widest the time left allows, then narrower ones with other
    /// ties, following the side bound's next plans (bestSplits, bound.h), until the time is
    /// spent; the shortest solution is kept. The solution then depends on the machine and its
    /// load.
    double seconds = 0;
    /// The pass after the search (shorten.h); `states` 0: none. Under a time budget it gets a
    /// share of the time instead, and at least these states.
    ShortenOptions shorten;
    /// Checked between the beam's slides and the pass's searches: once it is set, the solve ends
    /// soon with what it has (not found, if that is nothing).
    const std::atomic<bool>* cancel = nullptr;
};

/// Fewest slides any solution of `position` needs, at least: over the 120 ways to give the
/// colours their rows, the least sum of the slides each ball needs on its own, plus the
/// returns forced on balls that must make way for others leaving their row, plus the rows a
/// ball must cross to come in at the other end from the one it left by (sideBound, bound.h).
/// The bound reported beside every solution.
int lowerBound(const Position& position);

Solution solve(const Position& position, const SolveOptions& options = {});

/// A solution with the fewest slides there are (its shifts are not the fewest), by a search
/// that looks at no more than `maxStates` positions; not found when that is not enough. Meant
/// for positions a few slides from solved and for endgames.
Solution solveExact(const Position& position, std::size_t maxStates = 2'000'000);

/// The first move of a solution from `position`; nullopt when it is solved already or no
/// solution was found.
std::optional<Move> nextMove(const Position& position, const SolveOptions& options = {});
/// The same for a live screen; nullopt also while a ball travels. Reads the screen only.
std::optional<Move> nextMove(const Play_Screen& screen, const SolveOptions& options = {});

/// The first N deals of a fresh process (the deal generator restarts from its first deal, and
/// is left at its start again afterwards).
std::vector<std::array<int, 25>> firstDeals(int count);

}  // namespace rs::game::solver
