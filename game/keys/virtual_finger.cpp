/*
 * Plays a one-finger gesture into the director over successive frames: swipe() sends the touch
 * down at once, then beforeFrame() sends the move and, on its next call, the lift. A tap is a
 * swipe of no length. swipeSlot() measures in the screen's space and converts both ends with
 * pixelOf().
 */
#include "game/keys/virtual_finger.h"

#include "engine/director.h"
#include "game/puzzle/play_screen.h"
#include "game/puzzle/rules.h"

namespace rs::game::keys {

Vec2 pixelOf(const rs::Node& node, Vec2 local) {
    const rs::View* view = rs::Director::get().view();
    const Vec2 world = node.toWorldSpace(local);
    if (view == nullptr) return world;
    const Vec2 surface = view->designToSurface().apply(world);
    // y is flipped because the surface counts down from its top: on a frame 1000 high, 300 becomes
    // 700.
    return Vec2{surface.x, view->frameSize().height - surface.y};
}

Vec2 firstTapPoint(const Play_Screen& screen) {
    return screen.screenPoint(384, 760);
}

void VirtualFinger::tap(Vec2 pixel) {
    swipe(pixel, pixel);
}

void VirtualFinger::swipe(Vec2 from, Vec2 to) {
    m_to = to;
    m_phase = 1;
    rs::Director::get().touchBegan(m_id, from);
}

void VirtualFinger::swipeSlot(const Play_Screen& screen, int slot, int dx, int dy) {
    const Vec2 from = screen.slotPoint(slot);
    // Twice the travel a swipe needs.
    const float d =
        screen.Visible_Size.width * static_cast<float>(2 * rs::game::rules::kSwipeShare);
    swipe(pixelOf(screen, from),
          pixelOf(screen, from + Vec2{static_cast<float>(dx) * d, static_cast<float>(dy) * d}));
}

bool VirtualFinger::beforeFrame() {
    // Cleared on each call, so justLifted() holds for one step only.
    m_lifted = false;
    rs::Director& d = rs::Director::get();
    if (m_phase == 1) {
        d.touchMoved(m_id, m_to);
        m_phase = 2;
        return true;
    }
    if (m_phase == 2) {
        d.touchEnded(m_id, m_to);
        m_phase = 0;
        m_lifted = true;
        return true;
    }
    return false;
}

}  // namespace rs::game::keys
