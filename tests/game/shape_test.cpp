// The screen's shape class changes which pictures are drawn, never the touch rules: the slot
// and parking-column touch areas come from pictures that have no shape variants.

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include "engine/assets.h"
#include "engine/resources.h"
#include "puzzle_fixture.h"

namespace rs::game::testing {
namespace {

struct Shape {
    int width;
    int height;
    const char* shape;
};

const Shape kShapes[] = {{1080, 1920, "9x16"}, {1080, 2400, "9x20"}, {1536, 2048, "3x4"}};

/// The size of a shipped picture file, read past the resolver.
rs::Size fileSize(const std::string& name) {
    std::ifstream in(std::string(ROWSHIFT_ASSET_DIR) + "/" + name, std::ios::binary);
    std::uint8_t header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    rs::PixelSize size;
    EXPECT_TRUE(rs::pngSize(header, static_cast<std::size_t>(in.gcount()), size)) << name;
    return size.size();
}

class ShapeTouch : public PuzzleTest {};

TEST_F(ShapeTouch, TouchAreasAreTheSameAtEveryShape) {
    // The slot code a touch at each design point of the board selects, per shape.
    std::map<std::pair<int, int>, int> first;
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.shape);
        open(shape.width, shape.height);
        ASSERT_EQ(rs::shapeClass(), shape.shape);
        const rs::Size base = fileSize("Hide_Square.png");
        const rs::Size baseLine = fileSize("Line_Cut.png");
        for (const rs::Sprite* square : s().Hide_Square) {
            EXPECT_EQ(square->contentSize(), base);
        }
        EXPECT_EQ(s().Cut_Line_Left->contentSize(), baseLine);
        EXPECT_EQ(s().Cut_Line_Right->contentSize(), baseLine);
        // Yet the balls are this shape's own pictures (3:4 is the base's shape).
        const std::string shapeName = shape.shape;
        EXPECT_EQ(s().Ball[1]->contentSize(),
                  fileSize(shapeName == "3x4" ? "Ball_1.png" : shapeName + "/Ball_1.png"));

        startGame();
        // Every 10 units across the board, the parking columns and the screen edges; the
        // points sit 1 to 5 units from the edges of the slot areas (at 0, 100, 134, 234, ...).
        int touched = 0;
        for (int y = 125; y <= 745; y += 10) {
            for (int x = 5; x <= 765; x += 10) {
                down(s().screenPoint(x, y));
                const int code = s().Touched_Slot;
                up(s().screenPoint(x, y));
                if (code != 0) ++touched;
                const auto [it, added] = first.emplace(std::make_pair(x, y), code);
                if (!added) {
                    EXPECT_EQ(code, it->second) << "at design (" << x << ", " << y << ")";
                }
            }
        }
        EXPECT_GT(touched, 1000);
    }
}

TEST_F(ShapeTouch, TheBoardsButtonsShowTheirClassPictureAndAnswerWhereItIsDrawn) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.shape);
        open(shape.width, shape.height);
        const std::string prefix =
            std::string(shape.shape) == "3x4" ? "" : shape.shape + std::string("/");
        for (rs::Sprite* button : {s().Home_Btn, s().Replay_Btn}) {
            SCOPED_TRACE(button->picture());
            EXPECT_EQ(button->pictureFile(), prefix + button->picture());
            EXPECT_EQ(button->contentSize(), fileSize(button->pictureFile()));
            // Its box, the touch area, is as round as the button shows.
            const rs::Rect box = button->boundingBox();
            EXPECT_NEAR(box.size.width / box.size.height, 1.0f, 0.03f);
        }

        // Just inside the side of the round box: on a phone the squeezed base was narrower.
        startGame();
        const rs::Rect home = s().Home_Btn->boundingBox();
        down(rs::Vec2{home.maxX() - 1, home.origin.y + home.size.height / 2});
        EXPECT_TRUE(h().director().isSceneChangePending());
        // The press scales both sides alike: the picture stays.
        h().frames(6);
        EXPECT_LT(s().Home_Btn->scaleY(), 1.0f);
        EXPECT_EQ(s().Home_Btn->pictureFile(), prefix + "GameOver_Home.png");
    }
}

TEST_F(ShapeTouch, TheResultPanelShowsTheSameButtonsUnscaledAsTheirBasePictures) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.shape);
        open(shape.width, shape.height);
        startGame();
        s().Game_Over(0.0f);
        for (const rs::MenuItem* item : {s().Result_Home_Item, s().Result_Play_Item}) {
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->pictureFile(), item->picture());
            EXPECT_EQ(item->contentSize(), fileSize(item->picture()));
        }
    }
}

}  // namespace
}  // namespace rs::game::testing
