#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <utility>

#include "engine/director.h"
#include "engine/geometry.h"
#include "game/app/globals.h"
#include "game/menu/hello_world.h"
#include "tests/support/harness.h"

namespace rs {

// Readable failures for the engine's value types.
inline void PrintTo(const Vec2& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ")";
}
inline void PrintTo(const Size& s, std::ostream* os) {
    *os << s.width << " x " << s.height;
}

}  // namespace rs

namespace rs::menu_test {

// A 1080 x 1920 surface shows 576 x 1024 points: Scale_X 0.75, Scale_Y 1. A scale below 1 tells
// scaled design offsets from unscaled point offsets.
inline constexpr float kScaleX = 0.75f;
inline constexpr float kScaleY = 1.0f;

/// A design point in the menu layer's points on the test surface.
inline Vec2 dp(float x, float y) {
    return Vec2{x * kScaleX, y * kScaleY};
}

/// The menu on a fresh headless director, with sound on and the music started as launch does.
/// Button pictures get fixed sizes so that hit tests do not depend on the artwork.
class MenuTest : public ::testing::Test {
protected:
    MenuTest() : h(1080, 1920) {}

    void SetUp() override {
        game::resetProcessValues();
        MUSIC = 1;
        h.images().setSize("Play_BTN.png", Size{240, 120});
        h.images().setSize("Rank_BTN.png", Size{120, 120});
        h.images().setSize("sound_on.png", Size{120, 120});
        h.images().setSize("sound_off.png", Size{120, 120});
        h.images().setSize("Intro_back.png", Size{100, 100});
        h.audio().playMusic("BG.mp3", true);
    }

    void TearDown() override { Layer::failNextSetUps(0); }

    /// Builds the menu scene and runs it; returns the menu layer.
    HelloWorld* start() {
        auto scene = HelloWorld::makeScene();
        if (!scene || scene->childCount() != 1) {
            ADD_FAILURE() << "menu scene was not built";
            return nullptr;
        }
        menu = dynamic_cast<HelloWorld*>(scene->children().front());
        h.director().runWithScene(std::move(scene));
        return menu;
    }

    /// Builds the menu and waits until its buttons rest in their places.
    HelloWorld* startAtRest() {
        if (!start()) return nullptr;
        h.frames(160);
        return menu;
    }

    /// A finger down and up at a point of the menu layer (scene points while View_Factor is 1).
    void touch(Vec2 layerPoint) {
        const Vec2 px = h.pixelOf(layerPoint);
        h.down(px.x, px.y);
        h.up(px.x, px.y);
    }
    void touch(const Node* node) { touch(node->position()); }

    /// Clicks heard since the start of the test.
    int clicks() {
        int n = 0;
        for (const auto& e : h.audio().effects()) {
            if (e.file == "Button.mp3") ++n;
        }
        return n;
    }

    testing::Harness h;
    HelloWorld* menu = nullptr;
};

}  // namespace rs::menu_test
