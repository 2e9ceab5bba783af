#pragma once

#include "engine/geometry.h"

namespace rs {
class Node;
}
class Play_Screen;

namespace rs::game::keys {

/// The surface pixel (origin top left) of a point in `node`'s space: where a finger would touch
/// to land on it.
Vec2 pixelOf(const rs::Node& node, Vec2 local);

/// Where the first tap of a new game lands on `screen`: between the counters and the board.
Vec2 firstTapPoint(const Play_Screen& screen);

/// A finger that is not there: it taps and swipes through the director's touch entry points,
/// as a player's finger reaches them, so every rule of the touch path holds for it. A gesture
/// goes down at once, drags on the next frame and lifts on the one after. Call beforeFrame()
/// before every frame.
class VirtualFinger {
public:
    explicit VirtualFinger(int touchId) : m_id(touchId) {}

    void tap(Vec2 pixel);
    void swipe(Vec2 from, Vec2 to);
    /// A swipe from slot `slot`'s point of `screen` by twice the travel a swipe needs, along
    /// (`dx`, `dy`) (each -1, 0 or +1; +y is up the screen).
    void swipeSlot(const Play_Screen& screen, int slot, int dx, int dy);

    /// Moves the gesture under way on by one step. True when it did (the finger was busy).
    bool beforeFrame();
    /// A gesture is under way.
    bool busy() const { return m_phase != 0; }
    /// The gesture lifted in the latest beforeFrame().
    bool justLifted() const { return m_lifted; }

private:
    int m_id;
    int m_phase = 0;
    bool m_lifted = false;
    Vec2 m_to;
};

}  // namespace rs::game::keys
