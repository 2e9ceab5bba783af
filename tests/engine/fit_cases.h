#pragma once

// Where a 1080 x 1920 picture shows, by fitCentred(), in outputs of many sizes: for the function
// itself and for the renderers that place their frame with it.

#include "engine/geometry.h"

namespace rs::testing {

struct FitCase {
    int outWidth, outHeight;
    PixelRect want;
};

inline constexpr int kFitWidth = 1080;
inline constexpr int kFitHeight = 1920;

inline constexpr FitCase kFitCases[] = {
    {1080, 1920, {0, 0, 1080, 1920}},  // its own size
    {540, 960, {0, 0, 540, 960}},      // exact zooms
    {432, 768, {0, 0, 432, 768}},
    // Zooms rounded to whole pixels: the exact picture is 1079.1 high, 562.5 and 760.6 wide
    // (1352.9 high), a hair short of the output, and still covers all of it (a float scale
    // truncated left the top row and the right column black).
    {607, 1080, {0, 0, 607, 1080}},
    {563, 1000, {0, 0, 563, 1000}},
    {761, 1354, {0, 0, 761, 1354}},
    // Bars at the sides: 607.5 wide, centred, the part pixels at both ends covered.
    {1920, 1080, {656, 0, 608, 1080}},
    {1366, 768, {467, 0, 432, 768}},
    // Bars at top and bottom: 1779.6 high; and 960 exactly.
    {1001, 1920, {0, 70, 1001, 1780}},
    {540, 1200, {0, 120, 540, 960}},
    {1000, 5, {498, 0, 4, 5}},  // 2.8 wide: the three pixels it touches and one more half
    {0, 600, {}},
    {600, -1, {}},
};

}  // namespace rs::testing
