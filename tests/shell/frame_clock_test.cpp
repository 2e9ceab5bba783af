// The real-time frame step of the window and the page: the time since the previous frame, a
// stall counting a quarter of a second at most.

#include "shell/frame_clock.h"

#include <gtest/gtest.h>

namespace rs::shell {
namespace {

TEST(FrameClock, AStallCountsAQuarterOfASecondAtMost) {
    const struct {
        double elapsed;
        float step;
    } cases[] = {
        {1.0 / 60, 1.0f / 60},
        {0.1, 0.1f},
        {0.25, 0.25f},
        // A dragged window or a tab come back after a second, ten, an hour.
        {0.26, 0.25f},
        {1.0, 0.25f},
        {2.5, 0.25f},
        {10.0, 0.25f},
        {3600.0, 0.25f},
        // A clock that went back does not run the game backwards.
        {-0.5, 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(frameSeconds(c.elapsed), c.step) << c.elapsed << " s";
    }
}

}  // namespace
}  // namespace rs::shell
