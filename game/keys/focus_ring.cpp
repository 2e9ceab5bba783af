/*
 * Builds the keyboard's focus marker from eight coloured bars and answers which puzzle slot it
 * marks. The bars are children placed around the ring's own origin, so moving, scaling or hiding
 * the node carries them all. Other code finds the ring by its tag among a screen's children.
 */
#include "game/keys/focus_ring.h"

#include <algorithm>
#include <memory>

#include "engine/sprite.h"
#include "game/puzzle/play_screen.h"

namespace rs::game::keys {
namespace {

void addSide(rs::Node& ring, Color4 colour, Vec2 centre, Size size) {
    auto bar = std::make_unique<rs::ColorLayer>(colour, size);
    bar->setAnchorPoint({0.5f, 0.5f});
    bar->setPosition(centre);
    ring.addChild(std::move(bar));
}

}  // namespace

FocusRing::FocusRing(Size size) : m_size(size) {
    setTag(kTag);
    const float thick = std::min(size.width, size.height) * 0.07f;
    const float w = size.width;
    const float h = size.height;
    // The dark edge first, a little wider on both sides, then the light band over it.
    for (int layer = 0; layer < 2; ++layer) {
        // For a 100 by 100 ring the light bars are 7 thick and 100 long. The dark ones grow by 5.6
        // to 12.6 and 105.6, so 2.8 of dark shows along each long edge.
        const float grow = layer == 0 ? thick * 0.8f : 0.0f;
        const Color4 colour = layer == 0 ? Color4{40, 24, 8, 220} : Color4{255, 246, 170, 255};
        const float t = thick + grow;
        addSide(*this, colour, Vec2{0, h / 2}, Size{w + grow, t});
        addSide(*this, colour, Vec2{0, -h / 2}, Size{w + grow, t});
        addSide(*this, colour, Vec2{-w / 2, 0}, Size{t, h + grow});
        addSide(*this, colour, Vec2{w / 2, 0}, Size{t, h + grow});
    }
}

// The scale is worked out from the size as made, so repeated calls do not build up: a 100 by 100
// ring fitted to 216 by 108 gets 2.16 and 1.08. A ring with a zero side is left alone, which
// avoids dividing by zero.
void FocusRing::fit(Size box) {
    if (m_size.width > 0 && m_size.height > 0) {
        setScale(box.width / m_size.width, box.height / m_size.height);
    }
}

FocusRing* FocusRing::of(const rs::Node& screen) {
    return dynamic_cast<FocusRing*>(screen.childByTag(kTag));
}

std::optional<int> focusedSlot(const rs::Scene* running) {
    if (running == nullptr || running->childCount() == 0) return std::nullopt;
    const auto* screen = dynamic_cast<const Play_Screen*>(running->children().front());
    if (screen == nullptr) return std::nullopt;
    const FocusRing* ring = FocusRing::of(*screen);
    if (ring == nullptr || !ring->isVisible() || ring->slot() < 0) return std::nullopt;
    return ring->slot();
}

}  // namespace rs::game::keys
