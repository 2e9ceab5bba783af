#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/solver/bound.h"
#include "game/solver/position.h"
#include "game/solver/steps.h"

// The beam search, the solver's main search: layer by layer, one slide per layer, keeping a
// fixed number of states, half by each of the two ranks (rank.h).

namespace rs::game::solver {

struct BeamSettings {
    /// States kept per slide.
    int width = 1;
    /// A beam that has not solved within this many slides gives up.
    int maxSlides = 400;
    /// Above zero: a beam whose best per-row bound has not fallen for this many slides gives up.
    int stall = 0;
    /// Breaks ties between states of equal rank: beams with other seeds keep other states.
    std::uint64_t seed = 0;
    /// A beam the clock passes gives up, and so does one whose `cancel` is set.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    const std::atomic<bool>* cancel = nullptr;
};

/// The steps to a solved position, or nullopt when the beam runs dry, out of slides or out of
/// time, or is cancelled. `held`: the held counts at the start of the plan the held rank follows.
std::optional<std::vector<Step>> beamSearch(const Position& start, const HeldSides& held,
                                            const BeamSettings& settings);

}  // namespace rs::game::solver
