#pragma once

#include <cstddef>

#include "game/solver/position.h"
#include "game/solver/solver.h"

// Makes a solution shorter after the fact: stretches of it are replaced by shorter ones that a
// bounded A* finds between two of its own positions.

namespace rs::game::solver {

struct ShortenOptions {
    /// A search from a position of the solution aims at the position this many slides later.
    int window = 24;
    /// States one search may look at.
    std::size_t searchStates = 5'000;
    /// States the stretch searches may look at in all; an effort, not a time, so the result is
    /// the same on every run.
    std::size_t states = 300'000;
    /// A search moves only the balls the solution moves between its two ends: far fewer ways
    /// to look at, and the solution's own stretch among them (so the search is no longer
    /// exact, and a shorter way that needs another ball to move is missed).
    bool movingBallsOnly = true;
    /// Above zero: the exact solver is also given the position this many slides before the
    /// end, with `tailStates` states of its own, for a shorter way to any solved position.
    int tail = 0;
    std::size_t tailStates = 200'000;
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
/// shifts); `solution` itself when it does not replay to a solved position.
Solution shorten(const Position& start, const Solution& solution,
                 const ShortenOptions& options = {}, ShortenStats* stats = nullptr);

}  // namespace rs::game::solver
