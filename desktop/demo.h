#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "game/keys/virtual_finger.h"
#include "game/solver/position.h"

namespace rs::desktop {

/// The game playing itself: from the menu it presses play, taps the new game open, then swipes
/// the moves of a solution one after another, through the same touch entry points a player's
/// fingers reach, until the result panel shows. Runs on the frame loop: call beforeFrame()
/// before every frame.
class Demo {
public:
    /// `framesPerMove`: frames from one swipe to the next, slow enough to follow.
    explicit Demo(int framesPerMove = 24);

    void beforeFrame();
    /// The result panel is showing.
    bool finished() const { return m_finished; }
    /// Moves swiped so far.
    int movesMade() const { return m_moves; }

private:
    void playNext();

    int m_framesPerMove;
    int m_wait = 0;
    game::keys::VirtualFinger m_finger{0};
    // The plan, and the position it expects the screen to show before its next move.
    std::vector<game::solver::Move> m_plan;
    std::size_t m_next = 0;
    std::optional<game::solver::Position> m_expected;
    bool m_finished = false;
    int m_moves = 0;
};

}  // namespace rs::desktop
