#pragma once

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "game/puzzle/play_screen.h"
#include "game/solver/position.h"
#include "tests/support/harness.h"

namespace rs::game::solver::testing {

/// Frames after a swipe until a slid ball is at rest and the check pass has run (0.2 s), and
/// until a shifted column is at rest (0.1 s).
inline constexpr int kFramesAfterSlide = 12;
inline constexpr int kFramesAfterShift = 6;

/// A puzzle screen in a headless director, played the way a player plays it: real swipes in
/// surface pixels. Each test starts like a new process.
class ScreenTest : public ::testing::Test {
protected:
    ScreenTest();
    ~ScreenTest() override;

    /// A new puzzle screen as the first scene: the first one of a test shows the first deal of
    /// a fresh process, each later one the next deal.
    void open();
    /// The first tap: it only removes the overlay.
    void startGame();
    /// Swipes `move` on the screen at its slot and waits until the next move can be made.
    void play(const Move& move);
    /// The screen's position, failing the test when a ball is not at rest.
    Position position() const;
    /// Plays `moves`, checking after each one that the screen stands where the model says.
    void playChecked(Position& model, const std::vector<Move>& moves);
    /// The screen's balls, shift states and slot flags are the model's.
    void expectScreenIs(const Position& model) const;

    rs::testing::Harness& h() { return *m_harness; }
    Play_Screen& s() { return *m_screen; }

private:
    std::unique_ptr<rs::testing::Harness> m_harness;
    Play_Screen* m_screen = nullptr;
};

}  // namespace rs::game::solver::testing
