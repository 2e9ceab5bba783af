#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "game/keys/key_names.h"
#include "game/keys/virtual_finger.h"
#include "game/puzzle/rules.h"

class Play_Screen;
class HelloWorld;

namespace rs {
class Node;
}

namespace rs::game::keys {

/// The touch tag of the keyboard's virtual finger (fingers have 1 and up, the mouse 0).
inline constexpr int kKeyTouchId = 90;

/// Play without a pointer. Every key becomes what a finger would do on the running screen (a
/// tap on a button, a swipe from the slot under the focus ring), made by a virtual finger
/// through the director's touch entry points; the rules, guards, counters and sounds are then
/// the touch path's own. The focus ring shows from the first key and hides when a real touch
/// comes. What the player cannot see (where the ring is, what a move did) is said through the
/// director's announcer. Keys wait in order for the finger; call beforeFrame() before every
/// frame.
class Keyboard {
public:
    /// `hint`: what H does (the program's hint), nothing when empty.
    explicit Keyboard(std::function<void()> hint = {});

    void press(const Press& p);
    void beforeFrame();
    /// A real touch or the mouse: the ring hides until the next key.
    void pointerUsed();
    /// No key waits and the finger is at rest.
    bool idle() const { return m_queue.empty() && !m_finger.busy(); }

    /// The hint's move starts at `slot`: the ring, while it shows, goes there so that
    /// Shift and an arrow make the move, and the hint is said.
    static void followHint(Play_Screen& screen, int slot, const std::string& what);

private:
    void apply(const Press& p);
    void onMenu(HelloWorld& menu, const Press& p);
    void onPuzzle(Play_Screen& screen, const Press& p);
    void tapNode(const rs::Node& node);
    void settle();
    void watch();

    std::function<void()> m_hint;
    VirtualFinger m_finger{kKeyTouchId};
    std::deque<Press> m_queue;
    int m_menuFocus = 0;

    // The move the finger is making, judged once it lifts.
    struct Pending {
        enum class Kind { None, Slide, Shift } kind = Kind::None;
        const Play_Screen* screen = nullptr;
        int from = -1;
        int direction = 0;  // slide: -1 left, +1 right; shift: -1 down, +1 up
        int ball = 0;
        int moves = 0;
        int shiftState = 0;
    };
    Pending m_pending;
};

}  // namespace rs::game::keys
