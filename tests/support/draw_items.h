/*
 * Small builders that return an Affine or a DrawItem by value, setting just the fields their case
 * needs and leaving the rest at the type's defaults. The transform helpers feed the world field of
 * the items: solid takes a bare position, while picture and text accept a ready Affine, so turned
 * or scaled items are composed by the caller.
 */
#pragma once

#include <cmath>
#include <string_view>

#include "engine/geometry.h"
#include "engine/renderer.h"

// Draw items and transforms for the renderer tests: what a node would hand a renderer.

namespace rs::testing {

inline Affine translate(float x, float y) {
    Affine t;
    t.tx = x;
    t.ty = y;
    return t;
}

inline Affine scale(float sx, float sy) {
    Affine t;
    t.a = sx;
    t.d = sy;
    return t;
}

/// Degrees clockwise, as nodes rotate.
inline Affine rotate(float degrees) {
    const float r = degrees * 3.14159265f / 180.0f;
    Affine t;
    // At 90 degrees a and d come to about 0, b to -1 and c to 1; swapping the signs of b and c
    // would turn the other way.
    t.a = std::cos(r);
    t.b = -std::sin(r);
    t.c = std::sin(r);
    t.d = std::cos(r);
    return t;
}

/// At (x, y), turned clockwise by `degrees`.
inline Affine place(float x, float y, float degrees = 0) {
    // The order matters: the turn is about the item's own origin and the offset stays unturned.
    return translate(x, y) * rotate(degrees);
}

inline DrawItem solid(Vec2 at, Size size, Color4 colour, Blend blend = Blend::Alpha) {
    DrawItem item;
    item.kind = DrawItem::Kind::Solid;
    item.world = translate(at.x, at.y);
    item.size = size;
    item.tint = colour;
    item.blend = blend;
    return item;
}

inline DrawItem picture(std::string_view file, const Affine& world, Size size,
                        Color4 tint = {255, 255, 255, 255}, Blend blend = Blend::Alpha) {
    DrawItem item;
    item.kind = DrawItem::Kind::Image;
    item.content = file;
    item.world = world;
    item.size = size;
    item.tint = tint;
    item.blend = blend;
    return item;
}

// Tint and blend are not parameters here, so text items carry DrawItem's defaults for both.
inline DrawItem text(std::string_view what, const Affine& world, Size size, float points,
                     std::string_view font) {
    DrawItem item;
    item.kind = DrawItem::Kind::Text;
    item.content = what;
    item.font = font;
    item.fontSize = points;
    item.world = world;
    item.size = size;
    return item;
}

}  // namespace rs::testing
