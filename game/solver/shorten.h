#pragma once

#include <cstddef>

#include "game/solver/position.h"
#include "game/solver/solver.h"

// Makes a solution shorter after the fact: stretches of it are replaced by shorter ones that a
// bounded A* finds between two of its own positions.

namespace rs::game::solver {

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
