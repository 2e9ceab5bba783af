// What the SDL renderer keeps between frames so that it does not redo work: pictures copied at
// the size they show (software renderer), text pictures shared by labels, and, across new
// games, nothing decoded or rasterised again.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets.h"
#include "engine/director.h"
#include "engine/sdl/sdl_fonts.h"
#include "engine/sdl/sdl_images.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/transition.h"
#include "game/app/app.h"
#include "game/app/globals.h"
#include "game/puzzle/play_screen.h"
#include "test_util.h"
#include "tests/support/draw_items.h"
#include "tests/support/harness.h"

namespace rs {
namespace {

using testing::picture;
using testing::place;

/// A 160 x 120 software canvas over pictures with soft edges and half-transparent pixels, so
/// scaling and blending both show in every pixel.
class ScaledCopies : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_dir.path().empty());
        setAssetRoot(m_dir.path());
        ASSERT_TRUE(testing::writePng(m_dir.file("soft.png"), 13, 7, [](int x, int y) {
            return Color4{static_cast<std::uint8_t>(19 * x), static_cast<std::uint8_t>(36 * y),
                          static_cast<std::uint8_t>(255 - 9 * x * y),
                          static_cast<std::uint8_t>(x == 0 || y == 6 ? 0 : 60 + 15 * x)};
        }));
        ASSERT_TRUE(testing::writePng(m_dir.file("solid.png"), 9, 5, [](int x, int y) {
            return Color4{static_cast<std::uint8_t>(28 * x), static_cast<std::uint8_t>(50 * y), 90,
                          255};
        }));
        m_renderer = SdlRenderer::createOffscreen(160, 120, m_images, m_fonts);
        ASSERT_NE(m_renderer, nullptr);
    }
    void TearDown() override { setAssetRoot(""); }

    std::vector<Uint32> frame(const std::vector<DrawItem>& items) {
        m_renderer->beginFrame(Size{160, 120}, Affine::identity());
        for (const DrawItem& item : items) m_renderer->draw(item);
        m_renderer->endFrame();
        SurfacePtr shot = m_renderer->captureFrame();
        std::vector<Uint32> pixels;
        if (shot == nullptr) return pixels;
        for (int y = 0; y < shot->h; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(
                static_cast<const Uint8*>(shot->pixels) + y * shot->pitch);
            pixels.insert(pixels.end(), row, row + shot->w);
        }
        return pixels;
    }

    testing::TempDir m_dir;
    SdlImageCache m_images;
    SdlFontCache m_fonts;
    std::unique_ptr<SdlRenderer> m_renderer;
};

TEST_F(ScaledCopies, APictureHoldingItsSizeIsCopiedOnceAndDrawsTheSamePixels) {
    struct Case {
        const char* name;
        std::vector<DrawItem> items;
    };
    const Case cases[] = {
        {"blended, tinted, at a fractional place",
         {picture("solid.png", place(3, 4), {150, 110}, {255, 255, 255, 255}),
          picture("soft.png", place(20.6f, 31.3f), {97.4f, 51.8f}, {230, 180, 255, 200})}},
        {"opaque over the whole canvas",
         {picture("solid.png", place(0, 0), {160, 120}, {255, 255, 255, 255})}},
        {"turned",
         {picture("solid.png", place(0, 0), {160, 120}, {255, 255, 255, 255}),
          picture("soft.png", place(60, 20, 33), {70.2f, 41.7f}, {255, 255, 255, 255})}},
        {"half off the canvas",
         {picture("soft.png", place(-30.5f, 80.2f), {90, 60}, {255, 255, 255, 255})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int madeBefore = m_renderer->scaledCopiesMade();
        // The first frame scales through SDL; from the second a copy at the size is used.
        const std::vector<Uint32> scaledBySdl = frame(c.items);
        ASSERT_FALSE(scaledBySdl.empty());
        EXPECT_EQ(m_renderer->scaledCopiesMade(), madeBefore);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(frame(c.items), scaledBySdl) << "frame " << i + 2;
        EXPECT_GT(m_renderer->scaledCopiesMade(), madeBefore);
        EXPECT_LE(m_renderer->scaledCopiesMade(), madeBefore + static_cast<int>(c.items.size()));
        // Once nothing shows at those sizes the copies go.
        for (int i = 0; i < 4; ++i) frame({});
        EXPECT_EQ(m_renderer->scaledCopiesKept(), 0u);
    }
    EXPECT_EQ(m_images.decodeCount(), 2);
}

TEST_F(ScaledCopies, ASizeThatChangesEveryFrameMakesNoCopies) {
    for (int i = 0; i < 20; ++i) {
        const auto f = static_cast<float>(i);
        frame({picture("soft.png", place(10, 10), {40.0f + 3.0f * f, 30.0f + 2.0f * f},
                       {255, 255, 255, 255})});
    }
    EXPECT_EQ(m_renderer->scaledCopiesMade(), 0);
    // A picture at its own size needs none either.
    for (int i = 0; i < 3; ++i)
        frame({picture("soft.png", place(10, 10), {13, 7}, {255, 255, 255, 255})});
    EXPECT_EQ(m_renderer->scaledCopiesMade(), 0);
}

TEST(TextPictures, LabelsShowingTheSameTextShareOnePicture) {
    testing::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::filesystem::copy_file(std::string(ROWSHIFT_ASSET_DIR) + "/Perfectly Together.otf",
                               dir.file("font.otf"));
    setAssetRoot(dir.path());
    SdlImageCache images;
    SdlFontCache fonts;
    std::unique_ptr<SdlRenderer> renderer = SdlRenderer::createOffscreen(100, 80, images, fonts);
    ASSERT_NE(renderer, nullptr);
    int nodes[3] = {};
    const auto label = [&](int n, std::string_view text, float size, float scale) {
        DrawItem item;
        item.kind = DrawItem::Kind::Text;
        item.node = reinterpret_cast<const Node*>(&nodes[n]);
        item.font = "font.otf";
        item.fontSize = size;
        item.content = text;
        item.world = place(5, 5);
        item.world.a = item.world.d = scale;
        item.size = fonts.textSize("font.otf", size, std::string(text));
        item.tint = Color4{255, 255, 255, 255};
        return item;
    };
    const auto frame = [&](const std::vector<DrawItem>& items) {
        renderer->beginFrame(Size{100, 80}, Affine::identity());
        for (const DrawItem& item : items) renderer->draw(item);
        renderer->endFrame();
    };
    frame({label(0, "0", 30, 1), label(1, "0", 30, 1)});
    EXPECT_EQ(renderer->textRasterisations(), 1);
    // A new label (a new game's) showing a text already drawn finds it.
    frame({label(2, "0", 30, 1)});
    EXPECT_EQ(renderer->textRasterisations(), 1);
    // Another text, another point size, or a size on screen far from the picture's: new ones.
    frame({label(0, "1", 30, 1), label(1, "0", 31, 1), label(2, "0", 30, 2)});
    EXPECT_EQ(renderer->textRasterisations(), 4);
    // A little larger on screen still uses the picture it has.
    frame({label(2, "0", 30, 1.1f)});
    EXPECT_EQ(renderer->textRasterisations(), 4);
    setAssetRoot("");
}

/// The game with the real SDL backends on a small software canvas: the first game decodes its
/// pictures and rasterises its texts; new games find them all (a trip through the menu longer
/// than the text pictures are kept makes only the texts again).
TEST(NewGames, DecodeNoPictureAndRasteriseNoTextAgain) {
    ASSERT_EQ(SDL_WasInit(0) != 0 || SDL_Init(0) == 0, true);
    testing::LogCapture log;
    game::resetProcessValues();
    setAssetRoot(ROWSHIFT_ASSET_DIR);
    auto images = std::make_unique<SdlImageCache>();
    auto fonts = std::make_unique<SdlFontCache>();
    std::unique_ptr<SdlRenderer> renderer = SdlRenderer::createOffscreen(270, 480, *images, *fonts);
    ASSERT_NE(renderer, nullptr);
    SdlImageCache* decoded = images.get();
    SdlRenderer* drawing = renderer.get();
    Backends backends;
    backends.renderer = std::move(renderer);
    backends.images = std::move(images);
    backends.fonts = std::move(fonts);
    Director& director = Director::get();
    director.reset(std::move(backends));
    director.setView(std::make_unique<View>("Rowshift", 270, 480));
    rowshift_native_entry(nullptr);
    ASSERT_NE(game::app(), nullptr);
    ASSERT_TRUE(game::app()->launch());

    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) director.step(1.0f / 60.0f);
    };
    const auto tap = [&](Vec2 scene) {
        const View* view = director.view();
        const Vec2 s = view->designToSurface().apply(scene);
        const Vec2 pixel{s.x, view->frameSize().height - s.y};
        director.touchBegan(0, pixel);
        frames(1);
        director.touchEnded(0, pixel);
    };
    const auto screen = [&]() -> Play_Screen* {
        Scene* scene = director.runningScene();
        if (scene == nullptr || scene->isTransition() || scene->childCount() == 0) return nullptr;
        return dynamic_cast<Play_Screen*>(scene->children().front());
    };
    // Menu, then its play button once it is in place.
    frames(100);
    const float width = director.visibleSize().width;
    tap(Vec2{width / 2, 400});
    frames(40);
    ASSERT_NE(screen(), nullptr);
    const int decodes = decoded->decodeCount();
    const int texts = drawing->textRasterisations();
    EXPECT_GT(decodes, 0);
    EXPECT_GT(texts, 0);

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Play_Screen* game = screen();
        ASSERT_NE(game, nullptr);
        tap(game->screenPoint(384, 760));  // the first tap starts the game
        ASSERT_EQ(game->Game_Started, 1);
        const bool replay = round < 2;
        if (replay) {
            tap(game->Replay_Btn->position());
        } else {
            // Through the menu, long enough for the game's text pictures to be dropped.
            tap(game->Home_Btn->position());
            frames(140);
            tap(Vec2{width / 2, 400});
        }
        frames(40);
        ASSERT_NE(screen(), nullptr);
        EXPECT_EQ(screen()->Game_Started, 0) << "not a new game";
        EXPECT_EQ(decoded->decodeCount(), decodes);
        if (replay) {
            EXPECT_EQ(drawing->textRasterisations(), texts);
        }
    }
    director.shutdown();
    director.reset(Backends{});
    game::destroyAppForTesting();
    game::resetProcessValues();
    setAssetRoot("");
}

}  // namespace
}  // namespace rs
