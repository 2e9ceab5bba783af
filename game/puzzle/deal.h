#pragma once

#include <array>
#include <cstdint>
#include <random>

namespace rs::game {

/// A uniform integer in [0, n) from one 32-bit draw or more: draws at or above the largest
/// multiple of n are rejected, so every library deals the same numbers. n must be positive.
std::uint32_t uniformBelow(std::mt19937& generator, std::uint32_t n);

/// Shuffles 1..25 with the process's deal generator (made with its default seed at the first
/// deal): entry k is the ball that starts on board slot k, row by row from the top.
std::array<int, 25> dealBoard();

/// Forgets the deal generator, so the next deal starts the sequence again as in a new process.
void resetDealGenerator();

}  // namespace rs::game
