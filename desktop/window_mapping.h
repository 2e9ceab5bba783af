#pragma once

#include <algorithm>

#include "engine/geometry.h"

namespace rs::desktop {

/// Where the surface is shown in a window: scaled to the largest size that fits, centred.
/// Maps a point in window coordinates (as SDL reports the mouse, in window points) to surface
/// pixels (origin top left). `windowPoints` and `windowPixels` differ on high-density screens.
inline Vec2 windowToSurface(Vec2 window, Size windowPoints, Size windowPixels, Size surface) {
    if (windowPoints.width <= 0 || windowPoints.height <= 0 || surface.width <= 0 ||
        surface.height <= 0) {
        return window;
    }
    const float px = window.x * windowPixels.width / windowPoints.width;
    const float py = window.y * windowPixels.height / windowPoints.height;
    const float k =
        std::min(windowPixels.width / surface.width, windowPixels.height / surface.height);
    const float offsetX = (windowPixels.width - surface.width * k) / 2;
    const float offsetY = (windowPixels.height - surface.height * k) / 2;
    return Vec2{(px - offsetX) / k, (py - offsetY) / k};
}

/// The zoom that makes a `surface` fit in `usable` (the screen's usable area, leaving room for
/// the window's frame), never above 1.
inline float fitZoom(Size surface, Size usable) {
    if (surface.width <= 0 || surface.height <= 0 || usable.width <= 0 || usable.height <= 0) {
        return 1.0f;
    }
    const float k = std::min(usable.width / surface.width, usable.height * 0.94f / surface.height);
    return std::clamp(k, 0.05f, 1.0f);
}

}  // namespace rs::desktop
