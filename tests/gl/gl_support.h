#pragma once

// What the engine/gl tests share: one headless OpenGL ES 3 context for the test program, and
// frames compared pixel by pixel.

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "desktop/gl_drawing.h"
#include "engine/pixels.h"

namespace rs::testing {

/// The test program's context, made on first use and kept to its end (a context made and
/// dropped per test costs more than the tests).
inline desktop::HeadlessGlContext* glContext() {
    static std::string error;
    static desktop::HeadlessGlContext* context =
        desktop::HeadlessGlContext::create(error).release();
    if (context == nullptr) ADD_FAILURE() << "no headless OpenGL ES 3 context: " << error;
    return context;
}

/// Textures and buffers alive in the current context, by the context's own account. Names are
/// small integers the driver hands out again once freed, so every live one is below kHighest.
struct LiveObjects {
    static constexpr GLuint kHighest = 1 << 16;
    int textures = 0;
    int buffers = 0;
};

inline LiveObjects liveObjects() {
    LiveObjects n;
    for (GLuint name = 1; name <= LiveObjects::kHighest; ++name) {
        n.textures += glIsTexture(name) == GL_TRUE;
        n.buffers += glIsBuffer(name) == GL_TRUE;
    }
    return n;
}

/// How far two frames of the same size are apart. The distance of a pixel is its largest
/// difference over the four channels from the closest of the other frame's pixels at most one
/// pixel away: renderers that round edges to different pixels are not told apart, renderers
/// that draw something else are.
struct FrameDifference {
    double mean = 0;      // mean distance over all pixels
    double farShare = 0;  // share of pixels whose distance is above the threshold
    int largest = 0;
    /// The largest share of far pixels in one block of kBlock x kBlock pixels: a renderer
    /// that rounds differently leaves far pixels scattered along edges, one that draws
    /// something wrong leaves a patch of them.
    double worstBlock = 0;
    bool sameSize = false;
    static constexpr int kBlock = 16;
};

inline FrameDifference compareFrames(const RgbaImage& a, const RgbaImage& b, int threshold) {
    FrameDifference d;
    d.sameSize = a.width == b.width && a.height == b.height && a.pixels.size() == b.pixels.size() &&
                 !a.pixels.empty();
    if (!d.sameSize) return d;
    const auto distance = [&](int x, int y, int bx, int by) {
        const std::uint8_t* p = &a.pixels[(static_cast<std::size_t>(y) * a.width + x) * 4];
        const std::uint8_t* q = &b.pixels[(static_cast<std::size_t>(by) * b.width + bx) * 4];
        int most = 0;
        for (int c = 0; c < 4; ++c) most = std::max(most, std::abs(int{p[c]} - int{q[c]}));
        return most;
    };
    double sum = 0;
    std::size_t far = 0;
    const int columns = (a.width + FrameDifference::kBlock - 1) / FrameDifference::kBlock;
    const int rows = (a.height + FrameDifference::kBlock - 1) / FrameDifference::kBlock;
    std::vector<int> blockFar(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            int best = distance(x, y, x, y);
            for (int dy = -1; dy <= 1 && best > 0; ++dy) {
                for (int dx = -1; dx <= 1 && best > 0; ++dx) {
                    const int bx = x + dx;
                    const int by = y + dy;
                    if (bx < 0 || by < 0 || bx >= b.width || by >= b.height) continue;
                    best = std::min(best, distance(x, y, bx, by));
                }
            }
            sum += best;
            if (best > threshold) {
                ++far;
                ++blockFar[static_cast<std::size_t>(y / FrameDifference::kBlock) * columns +
                           static_cast<std::size_t>(x / FrameDifference::kBlock)];
            }
            d.largest = std::max(d.largest, best);
        }
    }
    const auto n = static_cast<double>(a.width) * static_cast<double>(a.height);
    d.mean = sum / n;
    d.farShare = static_cast<double>(far) / n;
    const int most = *std::max_element(blockFar.begin(), blockFar.end());
    d.worstBlock = most / double{FrameDifference::kBlock * FrameDifference::kBlock};
    return d;
}

inline std::ostream& operator<<(std::ostream& out, const FrameDifference& d) {
    return out << "mean " << d.mean << ", far " << d.farShare * 100 << "%, largest " << d.largest
               << ", worst block " << d.worstBlock * 100 << "%";
}

}  // namespace rs::testing
