#include "engine/geometry.h"

#include <algorithm>

namespace rs {

Affine Affine::inverse() const {
    const float det = a * d - b * c;
    if (det == 0.0f) return identity();  // a degenerate (zero-scaled) transform has no inverse
    const float inv = 1.0f / det;
    Affine r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    r.tx = (c * ty - d * tx) * inv;
    r.ty = (b * tx - a * ty) * inv;
    return r;
}

Rect transformRect(const Rect& r, const Affine& t) {
    const Vec2 corners[4] = {t.apply({r.minX(), r.minY()}), t.apply({r.maxX(), r.minY()}),
                             t.apply({r.minX(), r.maxY()}), t.apply({r.maxX(), r.maxY()})};
    float minX = corners[0].x, maxX = corners[0].x;
    float minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect{{minX, minY}, {maxX - minX, maxY - minY}};
}

PixelRect fitCentred(int width, int height, int outWidth, int outHeight) {
    PixelRect p;
    if (width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0) return p;
    // In whole numbers: a scale in floating point lands a hair under the output's side, and
    // truncated, that leaves a black line along the far edge. On the side with room the picture
    // takes every pixel the exact centred one touches: from floor((out - exact) / 2) to
    // ceil((out + exact) / 2), where exact = num / den is that side of the fitted picture.
    const long long w = width;
    const long long h = height;
    const auto span = [](long long out, long long num, long long den, int& at, int& size) {
        const long long from = (out * den - num) / (2 * den);
        const long long to = (out * den + num + 2 * den - 1) / (2 * den);
        at = static_cast<int>(from);
        size = static_cast<int>(std::min(to, out) - from);
    };
    if (w * outHeight >= h * outWidth) {
        p.width = outWidth;
        span(outHeight, h * outWidth, w, p.y, p.height);
    } else {
        p.height = outHeight;
        span(outWidth, w * outHeight, h, p.x, p.width);
    }
    return p;
}

}  // namespace rs
