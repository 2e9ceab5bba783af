#pragma once

#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "game/solver/bound.h"
#include "game/solver/position.h"
#include "game/solver/rows.h"

// Random play with the held sides kept up to date slide by slide, as the beam keeps them.

namespace rs::game::solver::testing {

/// What a slide of the play did, for a check to redo it: its ball's colour and places.
struct HeldSlide {
    int row = 0;
    int colour = 0;
    int fromPlace = 0;
    int toPlace = 0;
};

/// `moves` moves drawn uniformly from `p`'s legal ones; after each, `after(move, p, held,
/// before, slide)` with `held` updated and `before` as it was (`slide` null after a shift).
template <class After>
void playHeld(Position& p, HeldSides& held, std::mt19937& random, int moves, After&& after) {
    for (int step = 0; step < moves; ++step) {
        const std::vector<Move> legal = legalMoves(p);
        ASSERT_FALSE(legal.empty());
        const Move m =
            legal[std::uniform_int_distribution<std::size_t>(0, legal.size() - 1)(random)];
        const HeldSides before = held;
        if (m.kind == Move::Kind::Slide) {
            const int from = rules::slotIndex(m.row, m.position);
            const int to = rules::slotIndex(m.row, m.position + m.direction);
            const HeldSlide slide{m.row, p.cell[from], placeOf(from, p.leftShift, p.rightShift),
                                  placeOf(to, p.leftShift, p.rightShift)};
            ASSERT_TRUE(apply(p, m));
            heldAfter(held, rowPatterns(p), slide.row, slide.colour, slide.fromPlace,
                      slide.toPlace);
            after(m, p, held, before, &slide);
        } else {
            ASSERT_TRUE(apply(p, m));
            after(m, p, held, before, nullptr);
        }
    }
}

}  // namespace rs::game::solver::testing
