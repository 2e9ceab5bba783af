/*
 * Makes small PNG fixtures for the desktop tests, reads single pixels back from PNG files and
 * compares colours with a tolerance. Writing and reading both go through a 32-bit ARGB surface, so
 * a pixel is one Uint32 in either direction. The helpers share no state, and the PNG ones report
 * failure by returning false.
 */
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "tests/support/files.h"

namespace rs::testing {

/// Writes a PNG of w x h pixels whose colour at (x, y) (origin top left) is `colour(x, y)`.
inline bool writePng(const std::string& path, int w, int h,
                     const std::function<Color4(int, int)>& colour) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s == nullptr) return false;
    for (int y = 0; y < h; ++y) {
        // The pitch counts bytes and may exceed w * 4, so the row offset is added before the cast
        // to Uint32.
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            const Color4 c = colour(x, y);
            row[x] = SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
        }
    }
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

inline bool writeSolidPng(const std::string& path, int w, int h, Color4 c) {
    return writePng(path, w, h, [c](int, int) { return c; });
}

/// Reads one pixel of a PNG file (origin top left).
inline bool pngPixel(const std::string& path, int x, int y, Color4& out, int* w = nullptr,
                     int* h = nullptr) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) return false;
    // A PNG may load as palette or 24-bit pixels; converting it lets the row below be indexed as
    // Uint32.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (s == nullptr) return false;
    if (w != nullptr) *w = s->w;
    if (h != nullptr) *h = s->h;
    // The size is already handed out here, so a false result for a point outside still leaves w
    // and h set, while `out` stays untouched.
    const bool inside = x >= 0 && y >= 0 && x < s->w && y < s->h;
    if (inside) {
        const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        SDL_GetRGBA(reinterpret_cast<const Uint32*>(row)[x], s->format, &out.r, &out.g, &out.b,
                    &out.a);
    }
    SDL_FreeSurface(s);
    return inside;
}

/// Colours equal within `tolerance` on each channel.
inline ::testing::AssertionResult near(Color4 actual, Color4 expected, int tolerance = 3) {
    // Taken as int, a difference may go negative before abs: 2 against 5 gives 3 and passes by
    // default, 2 against 6 does not.
    auto close = [&](int a, int b) { return std::abs(a - b) <= tolerance; };
    if (close(actual.r, expected.r) && close(actual.g, expected.g) && close(actual.b, expected.b) &&
        close(actual.a, expected.a)) {
        return ::testing::AssertionSuccess();
    }
    // Without int() the 8-bit channels would print as characters.
    return ::testing::AssertionFailure()
           << "colour (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b) << ","
           << int(actual.a) << ") is not (" << int(expected.r) << "," << int(expected.g) << ","
           << int(expected.b) << "," << int(expected.a) << ")";
}

}  // namespace rs::testing
