// The window's place between runs: written, read back, and not used when it is damaged or no
// longer on any screen.

#include "desktop/window_place.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/desktop/test_util.h"

namespace rs::desktop {
namespace {

TEST(WindowPlaceTest, WrittenAndReadBackBesideTheSettings) {
    testing::TempDir dir;
    const std::string file = windowPlaceFile(dir.path());
    EXPECT_EQ(file, dir.path() + "/window.txt");
    EXPECT_EQ(readWindowPlace(file), std::nullopt);  // the first run

    const WindowPlace place{-1200, 35, 540, 960};  // on a screen left of the main one
    ASSERT_TRUE(writeWindowPlace(file, place));
    EXPECT_EQ(readWindowPlace(file), place);
    const WindowPlace moved{100, 80, 600, 1066};
    ASSERT_TRUE(writeWindowPlace(file, moved));
    EXPECT_EQ(readWindowPlace(file), moved);
    // Only the place file, whole: no half-written file is left beside it.
    EXPECT_EQ(dir.list(), std::vector<std::string>{"window.txt"});

    // A folder that cannot take it: false, nothing thrown.
    EXPECT_FALSE(writeWindowPlace(dir.file("no-such-folder/window.txt"), place));
}

TEST(WindowPlaceTest, ADamagedFileIsNotUsed) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"another file", "LEVEL_HSCORE_KEY=12\n"},
        {"cut short", "rowshift window 1\nx=10\ny=20\nwidth=540\n"},
        {"not a number", "rowshift window 1\nx=10\ny=twenty\nwidth=540\nheight=960\n"},
        {"a number too large", "rowshift window 1\nx=10\ny=20\nwidth=99999999999\nheight=960\n"},
        {"a key twice", "rowshift window 1\nx=10\ny=20\nx=30\nwidth=540\nheight=960\n"},
        {"an unknown key", "rowshift window 1\nx=10\ny=20\nwidth=540\nheight=960\nz=1\n"},
        {"no size", "rowshift window 1\nx=10\ny=20\nwidth=0\nheight=960\n"},
        {"negative size", "rowshift window 1\nx=10\ny=20\nwidth=540\nheight=-960\n"},
        {"far away", "rowshift window 1\nx=10\ny=2000000000\nwidth=540\nheight=960\n"},
        {"garbage", std::string("rowshift window 1\n\0\xff\x01=", 23)},
        {"huge", "rowshift window 1\n" + std::string(10000, '\n')},
    };
    testing::TempDir dir;
    const std::string file = windowPlaceFile(dir.path());
    for (const auto& c : cases) {
        testing::writeFile(file, c.text);
        std::string why;
        EXPECT_EQ(readWindowPlace(file, &why), std::nullopt) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
    // A folder where the file should be.
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    EXPECT_EQ(readWindowPlace(file), std::nullopt);
}

TEST(WindowPlaceTest, APlaceOffEveryScreenIsNotUsed) {
    // A 1920 x 1080 screen with a 1366 x 768 one to its right, their tops level.
    const std::vector<ScreenArea> two = {{0, 0, 1920, 1080}, {1920, 0, 1366, 768}};
    const std::vector<ScreenArea> one = {two[0]};
    const struct {
        const char* name;
        WindowPlace place;
        bool onTwo;
        bool onOne;
    } cases[] = {
        {"inside the first", {100, 50, 540, 960}, true, true},
        {"on the second", {2200, 40, 400, 700}, true, false},
        {"across both", {1700, 40, 540, 700}, true, true},
        {"mostly off the right edge, its left end still grabbable",
         {1830, 40, 540, 700},
         true,
         true},
        {"only a sliver on the left edge", {-500, 40, 540, 700}, false, false},
        {"its top above every screen", {100, -200, 540, 960}, false, false},
        {"its top below the second", {2000, 900, 400, 300}, false, false},
        {"right of every screen", {3300, 40, 400, 700}, false, false},
        {"a small window, all on screen", {10, 10, 20, 20}, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(placeIsOnScreen(c.place, two), c.onTwo) << c.name;
        EXPECT_EQ(placeIsOnScreen(c.place, one), c.onOne) << c.name << " (the second unplugged)";
    }
    EXPECT_FALSE(placeIsOnScreen({100, 50, 540, 960}, {}));
}

}  // namespace
}  // namespace rs::desktop
