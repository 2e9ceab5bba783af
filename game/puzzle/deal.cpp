/*
 * Deals boards with a Fisher-Yates shuffle whose indices uniformBelow() draws from one
 * process-wide generator.
 */
#include "game/puzzle/deal.h"

#include <numeric>
#include <optional>
#include <utility>

namespace rs::game {
namespace {

// Drawn by deals only, so the boards follow one fixed sequence per process.
std::optional<std::mt19937>& dealGenerator() {
    static std::optional<std::mt19937> generator;
    return generator;
}

}  // namespace

std::uint32_t uniformBelow(std::mt19937& generator, std::uint32_t n) {
    constexpr std::uint64_t kRange = std::uint64_t{1} << 32;
    // For n = 25 the limit is 4294967275: 2^32 leaves 21 when divided by 25, and keeping those top
    // 21 draws would favour the remainders 0 to 20.
    const std::uint64_t limit = kRange - kRange % n;
    std::uint64_t draw = generator();
    while (draw >= limit) draw = generator();
    return static_cast<std::uint32_t>(draw % n);
}

std::array<int, 25> dealBoard() {
    auto& generator = dealGenerator();
    if (!generator) generator.emplace();  // default seed 5489
    std::array<int, 25> order{};
    std::iota(order.begin(), order.end(), 1);
    for (std::uint32_t k = 0; k + 1 < order.size(); ++k) {
        // Slot k takes one of the 25 - k entries not yet placed, itself included.
        const std::uint32_t j = uniformBelow(*generator, static_cast<std::uint32_t>(25 - k));
        if (j != 0) std::swap(order[k], order[k + j]);
    }
    return order;
}

void resetDealGenerator() {
    dealGenerator().reset();
}

}  // namespace rs::game
