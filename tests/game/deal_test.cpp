#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>

#include "game/puzzle/deal.h"

namespace {

bool isPermutation(const std::array<int, 25>& order) {
    std::array<int, 25> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 25; ++i) {
        if (sorted[i] != i + 1) return false;
    }
    return true;
}

// Draws that fall in the incomplete last block are thrown away, never folded in: with n just
// above 2^31 about half of all draws are rejected, so a folding or library distribution would
// consume a different number of draws and give different values.
TEST(DealTest, UniformBelowRejectsDrawsAtOrAboveTheLastWholeMultiple) {
    constexpr std::uint32_t n = (std::uint32_t{1} << 31) + 1;
    constexpr std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % n);
    std::mt19937 generator;
    std::mt19937 reference;
    int rejected = 0;
    for (int round = 0; round < 200; ++round) {
        std::uint64_t draw = reference();
        while (draw >= limit) {
            draw = reference();
            ++rejected;
        }
        ASSERT_EQ(rs::game::uniformBelow(generator, n), draw % n) << "round " << round;
        ASSERT_EQ(generator, reference) << "round " << round;
    }
    EXPECT_GT(rejected, 50);
}

TEST(DealTest, UniformBelowStaysInRange) {
    std::mt19937 generator(7);
    for (std::uint32_t n = 1; n <= 25; ++n) {
        for (int i = 0; i < 200; ++i) ASSERT_LT(rs::game::uniformBelow(generator, n), n);
    }
}

// The first three boards of a fresh process, as on every platform and standard library:
// std::mt19937 and its default seed are fixed by the standard, and the draws are our own.
TEST(DealTest, AFreshProcessDealsTheseThreeBoardsFirst) {
    const std::array<std::array<int, 25>, 3> expected{{
        {13, 8, 7, 1, 21, 17, 19, 25, 11, 5, 10, 15, 12, 20, 4, 16, 23, 22, 14, 24, 2, 6, 9, 18, 3},
        {22, 4, 11, 3, 21, 17, 16, 23, 9, 20, 6, 25, 19, 13, 7, 24, 10, 2, 5, 18, 8, 1, 14, 15, 12},
        {8, 16, 19, 17, 3, 12, 23, 20, 25, 21, 15, 6, 10, 7, 4, 24, 14, 1, 13, 18, 22, 11, 9, 2, 5},
    }};
    rs::game::resetDealGenerator();
    for (std::size_t d = 0; d < expected.size(); ++d) {
        EXPECT_EQ(rs::game::dealBoard(), expected[d]) << "deal " << d + 1;
    }
    rs::game::resetDealGenerator();
}

TEST(DealTest, AFreshProcessDealsTheSameSequenceOfBoards) {
    rs::game::resetDealGenerator();
    const auto first = rs::game::dealBoard();
    const auto second = rs::game::dealBoard();
    rs::game::resetDealGenerator();
    EXPECT_EQ(rs::game::dealBoard(), first);
    EXPECT_EQ(rs::game::dealBoard(), second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(isPermutation(first));
    EXPECT_TRUE(isPermutation(second));
    rs::game::resetDealGenerator();
}

}  // namespace
