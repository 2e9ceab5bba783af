#pragma once

#include "engine/geometry.h"

namespace rs::game {

/// The grid the screens are laid out on, in design points: the visible area is this grid
/// scaled to the screen, axis by axis.
inline constexpr float kDesignWidth = 768.0f;
inline constexpr float kDesignHeight = 1024.0f;

/// A design point in the points of a visible area of size `visible`.
inline rs::Vec2 screenPoint(rs::Size visible, float x, float y) {
    return {(visible.width / kDesignWidth) * x, (visible.height / kDesignHeight) * y};
}

}  // namespace rs::game
