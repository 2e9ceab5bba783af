#pragma once

#include <algorithm>

namespace rs::shell {

/// The most real time one frame may count. A stall (a hidden tab, a dragged window, a
/// debugger) would otherwise land on the game at once: the clock jumps and every animation
/// ends in one step.
inline constexpr double kMaxFrameSeconds = 0.25;

/// The step of a frame played in real time, from the time since the previous one.
inline float frameSeconds(double elapsed) {
    return static_cast<float>(std::clamp(elapsed, 0.0, kMaxFrameSeconds));
}

}  // namespace rs::shell
