// Where a window's mouse and fingers land on the surface shown in it, and the zoom a window
// opens at.

#include "desktop/window_mapping.h"

#include <gtest/gtest.h>

namespace rs::desktop {
namespace {

TEST(WindowMapping, WindowPointsBecomeSurfacePixels) {
    const Size surface{1080, 1920};
    struct Case {
        Vec2 window;
        Size points;
        Size pixels;
        Vec2 expected;
    };
    const Case cases[] = {
        // Zoom 0.5: the window is half the surface.
        {{270, 480}, {540, 960}, {540, 960}, {540, 960}},
        {{0, 0}, {540, 960}, {540, 960}, {0, 0}},
        // A high-density screen: two pixels a point, so zoom 1 in pixels.
        {{270, 480}, {540, 960}, {1080, 1920}, {540, 960}},
        // A window made wider than the surface: bars left and right.
        {{810, 480}, {1080, 960}, {1080, 960}, {1080, 960}},
        {{270, 0}, {1080, 960}, {1080, 960}, {0, 0}},
        // A window made taller than the surface: bars top and bottom, 120 points each.
        {{270, 120}, {540, 1200}, {540, 1200}, {540, 0}},
        {{0, 1080}, {540, 1200}, {540, 1200}, {0, 1920}},
        // The same on a high-density screen: the bars are 240 pixels, still 120 points.
        {{270, 600}, {540, 1200}, {1080, 2400}, {540, 960}},
    };
    for (const Case& c : cases) {
        const Vec2 s = windowToSurface(c.window, c.points, c.pixels, surface);
        EXPECT_FLOAT_EQ(s.x, c.expected.x) << c.window.x << "," << c.window.y;
        EXPECT_FLOAT_EQ(s.y, c.expected.y) << c.window.x << "," << c.window.y;
    }
}

TEST(WindowMapping, TheOpeningZoomFitsTheScreenAndNeverEnlarges) {
    const Size surface{1080, 1920};
    EXPECT_FLOAT_EQ(fitZoom(surface, {3840, 2100}), 1.0f);
    EXPECT_NEAR(fitZoom(surface, {1920, 1040}), 1040 * 0.94f / 1920, 1e-6);
}

}  // namespace
}  // namespace rs::desktop
