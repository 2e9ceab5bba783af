#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>

#include "game/solver/position.h"
#include "game/solver/solution.h"

// Makes a solution shorter after the fact: stretches of it are replaced by shorter ones that a
// bounded A* finds between two of its own positions.

namespace rs::game::solver {

/// How much the pass searches: exact searches between two of the solution's own positions.
struct ShortenOptions {
    /// A search from a position of the solution aims at the position this many slides later.
    int window = 24;
    /// States one search may look at.
    std::size_t searchStates = 5'000;
    /// States the stretch searches may look at in all; an effort, not a time, so the result is
    /// the same on every run.
    std::size_t states = 300'000;
    /// Under a time budget: no stretch search starts after this.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    /// Once this is set, no stretch search starts (the solution so far is kept).
    const std::atomic<bool>* cancel = nullptr;
};

/// What a pass did.
struct ShortenStats {
    int searches = 0;
    /// Searches that ran out of states before they proved their stretch has no shorter way.
    int cutOff = 0;
    int stretchesCut = 0;
    std::size_t states = 0;
};

/// Fewest slides from `from` to a position with the same `shiftFreeKey` as `to`, at the least:
/// balls of one colour are interchangeable, so per colour the cheapest matching of its balls to the
/// cells its balls stand on in `to`, each pair costing the slides one ball would need alone
/// (shifts free, every column state at hand, no other ball in the way).
int stretchBound(const Position& from, const Position& to);

/// A solution of `start` with no more slides than `solution` (and, at equal slides, no more
/// shifts); `solution` itself when it does not replay to a solved position. A search moves only
/// the balls the solution moves between its two ends: far fewer ways to look at, and the
/// solution's own stretch among them (so a shorter way that needs another ball to move is
/// missed).
Solution shorten(const Position& start, const Solution& solution,
                 const ShortenOptions& options = {}, ShortenStats* stats = nullptr);

}  // namespace rs::game::solver
