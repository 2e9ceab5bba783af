#pragma once

#include <optional>

#include "engine/geometry.h"
#include "engine/node.h"

namespace rs {
class Scene;
}

namespace rs::game::keys {

/// The keyboard's focus: a square ring, light over a dark edge so it reads on every ball colour
/// and on the board, drawn over a slot of the puzzle screen or around a button of the menu.
class FocusRing : public rs::Node {
public:
    /// Node tag of the ring on its screen.
    static constexpr int kTag = 7201;
    /// Above the balls and cut lines, below the hint's arrow and the result panel.
    static constexpr int kZ = 19;

    /// A ring `size` points across.
    explicit FocusRing(Size size);

    /// The ring of `screen`, if it has one.
    static FocusRing* of(const rs::Node& screen);

    /// Its size as made, before any scale.
    Size size() const { return m_size; }
    /// Scaled to stand around a box of `box`.
    void fit(Size box);

    /// The puzzle slot it stands on (0..34), -1 around a button.
    int slot() const { return m_slot; }
    void setSlot(int slot) { m_slot = slot; }

    /// The solve of its screen has been said.
    bool solveSaid = false;

private:
    Size m_size;
    int m_slot = -1;
};

/// The `focus` of the running scene: the slot under the puzzle's ring while it shows, else
/// nullopt.
std::optional<int> focusedSlot(const rs::Scene* running);

}  // namespace rs::game::keys
