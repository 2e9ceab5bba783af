// The SDL drawing backends on the off-screen software renderer: real pixels, no display.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/director.h"
#include "engine/sdl/sdl_fonts.h"
#include "engine/sdl/sdl_images.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/sprite.h"
#include "test_util.h"
#include "tests/support/draw_items.h"
#include "tests/support/harness.h"

namespace rs {
namespace {

// A solid green backdrop of a given size (anchor 0, 0), under the sprite of a scene.
class Backdrop : public Node {
public:
    explicit Backdrop(Size size) {
        setAnchorPoint({0.0f, 0.0f});
        setContentSize(size);
    }
    void draw(Renderer& renderer, const Affine& world) override {
        DrawItem item;
        item.kind = DrawItem::Kind::Solid;
        item.node = this;
        item.world = world;
        item.size = contentSize();
        item.tint = Color4{20, 200, 40, 255};
        renderer.draw(item);
    }
};

using testing::near;
using testing::picture;
using testing::rotate;
using testing::scale;
using testing::solid;
using testing::translate;

constexpr Color4 kBlack{0, 0, 0, 255};
constexpr Color4 kRed{255, 0, 0, 255};
constexpr Color4 kGreen{0, 255, 0, 255};
constexpr Color4 kBlue{0, 0, 255, 255};
constexpr Color4 kWhite{255, 255, 255, 255};

/// Pictures in a temporary asset folder, drawn by a 100 x 80 off-screen renderer.
class SdlDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_dir.path().empty());
        setAssetRoot(m_dir.path());
        // 20 x 10: top half green, bottom half blue, and the four left columns red.
        ASSERT_TRUE(testing::writePng(m_dir.file("halves.png"), 20, 10, [](int x, int y) {
            if (x < 4) return kRed;
            return y < 5 ? kGreen : kBlue;
        }));
        ASSERT_TRUE(testing::writeSolidPng(m_dir.file("white.png"), 8, 8, kWhite));
        m_renderer = SdlRenderer::createOffscreen(100, 80, m_images, m_fonts);
        ASSERT_NE(m_renderer, nullptr);
    }
    void TearDown() override { setAssetRoot(""); }

    /// One frame of `items` with design points = pixels (or scaled by `pixelsPerPoint`).
    void frame(const std::vector<DrawItem>& items, float pixelsPerPoint = 1.0f) {
        m_renderer->beginFrame(Size{100, 80}, scale(pixelsPerPoint, pixelsPerPoint));
        for (const DrawItem& item : items) m_renderer->draw(item);
        m_renderer->endFrame();
    }
    Color4 at(int x, int y) {
        Color4 c;
        EXPECT_TRUE(m_renderer->pixel(x, y, c)) << "pixel " << x << "," << y;
        return c;
    }

    testing::LogCapture m_log;
    testing::TempDir m_dir;
    SdlImageCache m_images;
    SdlFontCache m_fonts;
    std::unique_ptr<SdlRenderer> m_renderer;
};

TEST_F(SdlDrawing, SolidItemsLandWithYUpAndTheSurfaceScale) {
    // (10,10)-(30,20) in points, origin bottom left: pixel rows 60..69 from the top.
    frame({solid({10, 10}, {20, 10}, kRed)});
    EXPECT_TRUE(near(at(20, 65), kRed));
    EXPECT_TRUE(near(at(20, 15), kBlack));
    EXPECT_TRUE(near(at(5, 65), kBlack));
    EXPECT_TRUE(near(at(35, 65), kBlack));

    // Two pixels a point: the same rectangle covers x 20..59, rows 40..59.
    frame({solid({10, 10}, {20, 10}, kRed)}, 2.0f);
    EXPECT_TRUE(near(at(22, 42), kRed));
    EXPECT_TRUE(near(at(57, 57), kRed));
    EXPECT_TRUE(near(at(22, 65), kBlack));
    EXPECT_TRUE(near(at(65, 50), kBlack));
}

TEST_F(SdlDrawing, PicturesShowUprightAndFollowRotation) {
    // Unrotated at (40,30): the picture's top row is the quad's top (smaller pixel y).
    frame({picture("halves.png", translate(40, 30), {20, 10})});
    EXPECT_TRUE(near(at(50, 80 - 38), kGreen));  // upper half
    EXPECT_TRUE(near(at(50, 80 - 32), kBlue));   // lower half
    EXPECT_TRUE(near(at(41, 80 - 35), kRed));    // left columns

    // 90 degrees clockwise about the node's origin: local +x points down the screen, local +y
    // points right. So the picture's left column (red) is the top edge and its top half (green)
    // the right half.
    frame({picture("halves.png", translate(40, 60) * rotate(90), {20, 10})});
    EXPECT_TRUE(near(at(45, 80 - 58), kRed));
    EXPECT_TRUE(near(at(48, 80 - 50), kGreen));
    EXPECT_TRUE(near(at(42, 80 - 50), kBlue));
    EXPECT_TRUE(near(at(45, 80 - 35), kBlack));  // nothing beyond the picture's length
}

TEST_F(SdlDrawing, TintOpacityAndBlendModes) {
    frame({picture("white.png", translate(0, 0), {50, 40}, Color4{255, 0, 0, 128}),
           solid({60, 0}, {30, 30}, Color4{100, 0, 0, 255}),
           solid({60, 0}, {30, 30}, Color4{0, 100, 0, 255}, Blend::Additive),
           solid({0, 50}, {30, 20}, Color4{0, 0, 200, 0})});
    EXPECT_TRUE(near(at(20, 60), Color4{128, 0, 0, 255}));    // half-transparent red on black
    EXPECT_TRUE(near(at(75, 65), Color4{100, 100, 0, 255}));  // added, not replaced
    EXPECT_TRUE(near(at(10, 20), kBlack));                    // opacity 0 draws nothing
}

TEST_F(SdlDrawing, OpaquePicturesBlendWhenTheyAreFadedOrTurned) {
    // white.png has no transparent pixel; faded, it still shows what is under it.
    frame({solid({0, 0}, {100, 80}, Color4{0, 0, 200, 255}),
           picture("white.png", translate(0, 0), {40, 40}, Color4{255, 255, 255, 128})});
    EXPECT_TRUE(near(at(20, 60), Color4{128, 128, 228, 255}, 4));
    // Turned by 45 degrees, the corners of its box keep what was there.
    frame({solid({0, 0}, {100, 80}, Color4{0, 0, 200, 255}),
           picture("white.png", translate(50, 40) * rotate(45) * translate(-20, -20), {40, 40})});
    EXPECT_TRUE(near(at(50, 40), kWhite));
    EXPECT_TRUE(near(at(32, 22), Color4{0, 0, 200, 255}));  // top left corner of the box
    EXPECT_TRUE(near(at(68, 58), Color4{0, 0, 200, 255}));
}

TEST_F(SdlDrawing, MissingPictureIsOneErrorAndAVisiblePlaceholder) {
    EXPECT_EQ(m_images.imageSize("nope.png"), kPlaceholderImageSize);
    for (int i = 0; i < 3; ++i) frame({picture("nope.png", translate(0, 0), {64, 64})});
    EXPECT_EQ(m_images.imageSize("nope.png"), kPlaceholderImageSize);
    EXPECT_EQ(m_log.count("nope.png"), 1);
    // The checkerboard: magenta and black squares of 8 pixels, magenta at the top left.
    EXPECT_TRUE(near(at(4, 80 - 60), Color4{255, 0, 255, 255}));
    EXPECT_TRUE(near(at(12, 80 - 60), kBlack));

    // Undecodable bytes: the same.
    testing::writeFile(m_dir.file("broken.png"), "not a png at all");
    EXPECT_EQ(m_images.imageSize("broken.png"), kPlaceholderImageSize);
    frame({picture("broken.png", translate(0, 0), {64, 64})});
    EXPECT_EQ(m_log.count("broken.png"), 1);

    // A whole header on cut-off data: sized by the header, which is read before the pixels
    // (they are decoded when first drawn), and then drawn as the placeholder, reported once.
    const std::vector<std::uint8_t> halves = testing::readBytes(m_dir.file("halves.png"));
    testing::writeFile(m_dir.file("cut.png"), std::string(halves.begin(), halves.begin() + 40));
    EXPECT_EQ(m_images.imageSize("cut.png"), (Size{20, 10}));
    EXPECT_EQ(m_log.count("cut.png"), 0);
    for (int i = 0; i < 2; ++i) frame({picture("cut.png", translate(0, 0), {64, 64})});
    EXPECT_EQ(m_log.count("cut.png"), 1);
    EXPECT_TRUE(near(at(4, 80 - 60), Color4{255, 0, 255, 255}));
}

TEST_F(SdlDrawing, PicturesAreDecodedOncePerFile) {
    EXPECT_EQ(m_images.imageSize("halves.png"), (Size{20, 10}));
    for (int i = 0; i < 5; ++i) {
        frame({picture("halves.png", translate(0, 0), {20, 10}),
               picture("halves.png", translate(30, 0), {20, 10})});
    }
    EXPECT_EQ(m_images.decodeCount(), 1);
}

TEST_F(SdlDrawing, EmbeddedPictureDataUnderAKey) {
    EXPECT_TRUE(m_images.addImageData("embedded#1", testing::readBytes(m_dir.file("halves.png"))));
    EXPECT_EQ(m_images.imageSize("embedded#1"), (Size{20, 10}));
    frame({picture("embedded#1", translate(40, 30), {20, 10})});
    EXPECT_TRUE(near(at(50, 80 - 38), kGreen));

    EXPECT_FALSE(m_images.addImageData("garbage", {1, 2, 3, 4, 5}));
    EXPECT_FALSE(m_images.addImageData("empty", {}));
}

TEST_F(SdlDrawing, TextIsRasterisedOnceUntilItChanges) {
    std::filesystem::copy_file(std::string(ROWSHIFT_ASSET_DIR) + "/Perfectly Together.otf",
                               m_dir.file("font.otf"));
    const Size size = m_fonts.textSize("font.otf", 30, "88");
    EXPECT_GT(size.width, 10);
    EXPECT_GT(size.height, 20);
    EXPECT_GT(m_fonts.textSize("font.otf", 30, "8888").width, size.width * 1.8f);

    DrawItem text;
    text.kind = DrawItem::Kind::Text;
    text.font = "font.otf";
    text.fontSize = 30;
    text.content = "88";
    text.world = translate(10, 10);
    text.size = size;
    text.tint = kRed;
    int node = 0;  // any address names the label
    text.node = reinterpret_cast<const Node*>(&node);
    for (int i = 0; i < 4; ++i) frame({text});
    EXPECT_EQ(m_renderer->textRasterisations(), 1);
    // Somewhere in the text's box there is red ink, and nothing but red and black.
    int red = 0;
    for (int y = 80 - 10 - int(size.height); y < 80 - 10; ++y) {
        for (int x = 10; x < 10 + int(size.width); ++x) {
            const Color4 c = at(x, y);
            EXPECT_EQ(c.g, 0);
            if (c.r > 200) ++red;
        }
    }
    EXPECT_GT(red, 20);

    text.content = "89";
    frame({text});
    frame({text});
    EXPECT_EQ(m_renderer->textRasterisations(), 2);
}

TEST_F(SdlDrawing, MissingFontIsOneErrorAndAPlaceholder) {
    const Size size = m_fonts.textSize("absent.otf", 20, "abc");
    EXPECT_GT(size.width, 0);  // estimated, so labels still get a size
    DrawItem text;
    text.kind = DrawItem::Kind::Text;
    text.font = "absent.otf";
    text.fontSize = 20;
    text.content = "abc";
    text.world = translate(0, 0);
    text.size = {64, 64};
    text.tint = kWhite;
    frame({text});
    frame({text});
    EXPECT_EQ(m_log.count("absent.otf"), 1);
    EXPECT_TRUE(near(at(4, 80 - 60), Color4{255, 0, 255, 255}));
}

TEST(SdlLargeDrawing, PicturesStretchedOverTheSurfaceKeepTheirLayout) {
    testing::TempDir dir;
    setAssetRoot(dir.path());
    // Quadrants: red top left, green top right, blue bottom left, white bottom right.
    ASSERT_TRUE(testing::writePng(dir.file("quads.png"), 768, 1024, [](int x, int y) {
        if (y < 512) return x < 384 ? kRed : kGreen;
        return x < 384 ? kBlue : kWhite;
    }));
    SdlImageCache images;
    SdlFontCache fonts;
    auto r = SdlRenderer::createOffscreen(1080, 1920, images, fonts);
    ASSERT_NE(r, nullptr);
    for (const float turn : {0.0f, 180.0f}) {
        SCOPED_TRACE(turn);
        r->beginFrame(Size{1080, 1920}, Affine{});
        // Filling the surface, half turned about its centre in the second frame.
        const Affine world = translate(540, 960) * rotate(turn) * translate(-540, -960) *
                             scale(1080.0f / 768, 1920.0f / 1024);
        r->draw(picture("quads.png", world, {768, 1024}));
        r->endFrame();
        const bool half = turn != 0;
        Color4 c;
        // Points on both sides of the diagonals, where two triangles would meet.
        const struct {
            int x, y;
            Color4 upright;
            Color4 turned;
        } probes[] = {{100, 100, kRed, kWhite},   {500, 900, kRed, kWhite},
                      {980, 100, kGreen, kBlue},  {600, 900, kGreen, kBlue},
                      {100, 1820, kBlue, kGreen}, {500, 1000, kBlue, kGreen},
                      {980, 1820, kWhite, kRed},  {600, 1000, kWhite, kRed}};
        for (const auto& p : probes) {
            ASSERT_TRUE(r->pixel(p.x, p.y, c));
            EXPECT_TRUE(near(c, half ? p.turned : p.upright)) << p.x << "," << p.y;
        }
    }
    setAssetRoot("");
}

/// The phone's surface in hidden windows of the dummy video driver, in software: the picture
/// reaches the window's edges at zooms rounded to whole pixels, and bars stay black.
TEST(SdlWindowDrawing, PictureCoversEveryPixelUpToTheWindowsEdges) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    testing::TempDir dir;
    setAssetRoot(dir.path());
    ASSERT_TRUE(testing::writeSolidPng(dir.file("white.png"), 8, 8, kWhite));
    struct Box {
        int x, y, width, height;  // y from the top
    };
    struct Case {
        int width, height;
        Box picture;
    };
    const Case cases[] = {
        {607, 1080, {0, 0, 607, 1080}},   // the bottom row was left black
        {563, 1000, {0, 0, 563, 1000}},   // the right column was
        {700, 1080, {46, 0, 608, 1080}},  // bars at the sides
        {607, 1200, {0, 60, 607, 1080}},  // bars at top and bottom
    };
    const std::vector<DrawItem> frames[] = {
        {solid({0, 0}, {1080, 1920}, kWhite)},
        {picture("white.png", scale(135, 240), {8, 8})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        SDL_Window* window = SDL_CreateWindow("test", 0, 0, c.width, c.height, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        SdlImageCache images;
        SdlFontCache fonts;
        auto r = SdlRenderer::createForWindow(window, 1080, 1920, false, images, fonts);
        ASSERT_NE(r, nullptr);
        // Straight into the window, then through the canvas of a frame to be captured.
        for (const bool captured : {false, true}) {
            for (const std::vector<DrawItem>& items : frames) {
                SCOPED_TRACE(captured ? "captured" : "direct");
                if (captured) r->captureNextFrame();
                r->beginFrame(Size{1080, 1920}, Affine{});
                for (const DrawItem& item : items) r->draw(item);
                r->endFrame();

                std::vector<std::uint32_t> shown(static_cast<std::size_t>(c.width * c.height));
                ASSERT_EQ(SDL_RenderReadPixels(SDL_GetRenderer(window), nullptr,
                                               SDL_PIXELFORMAT_ARGB8888, shown.data(), c.width * 4),
                          0)
                    << SDL_GetError();
                const auto white = [&](int x, int y) {
                    const std::uint32_t p = shown[static_cast<std::size_t>(y * c.width + x)];
                    return (p & 0xffffff) == 0xffffff;
                };
                const Box& in = c.picture;
                int litOutside = 0;
                int notWhiteInside = 0;
                for (int y = 0; y < c.height; ++y) {
                    for (int x = 0; x < c.width; ++x) {
                        const bool inside =
                            x >= in.x && x < in.x + in.width && y >= in.y && y < in.y + in.height;
                        if (inside && !white(x, y)) ++notWhiteInside;
                        if (!inside &&
                            (shown[static_cast<std::size_t>(y * c.width + x)] & 0xffffff) != 0) {
                            ++litOutside;
                        }
                    }
                }
                EXPECT_EQ(notWhiteInside, 0);
                EXPECT_EQ(litOutside, 0);
                // The edges by name, for a clearer failure.
                EXPECT_TRUE(white(in.x + in.width - 1, in.y + in.height / 2)) << "right column";
                EXPECT_TRUE(white(in.x + in.width / 2, in.y + in.height - 1)) << "bottom row";
                EXPECT_TRUE(white(in.x, in.y)) << "top left";
            }
        }
        r.reset();
        SDL_DestroyWindow(window);
    }
    setAssetRoot("");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

/// A whole scene through the director, at the phone's surface size and design resolution.
TEST(SdlScene, ScreenshotOfATestSceneHasItsColoursWhereTheyBelong) {
    testing::LogCapture log;
    testing::TempDir dir;
    setAssetRoot(dir.path());
    ASSERT_TRUE(testing::writeSolidPng(dir.file("square.png"), 100, 100, kRed));

    auto images = std::make_unique<SdlImageCache>();
    auto fonts = std::make_unique<SdlFontCache>();
    std::unique_ptr<SdlRenderer> renderer =
        SdlRenderer::createOffscreen(1080, 1920, *images, *fonts);
    ASSERT_NE(renderer, nullptr);
    SdlRenderer* r = renderer.get();
    Backends b;
    b.renderer = std::move(renderer);
    b.images = std::move(images);
    b.fonts = std::move(fonts);
    Director& d = Director::get();
    d.reset(std::move(b));
    d.setView(std::make_unique<View>("test", 1080, 1920));
    d.view()->setDesignResolution(768, 1024, ResolutionPolicy::FixedHeight);
    float squeeze = 1.0f;
    d.setSqueezeSource([&squeeze] { return squeeze; });

    auto makeScene = [] {
        auto scene = std::make_unique<Scene>();
        const Size visible = Director::get().visibleSize();  // 576 x 1024
        scene->addChild(std::make_unique<Backdrop>(visible));
        auto* sprite = scene->addChild(std::make_unique<Sprite>("square.png"));
        sprite->setPosition(visible.width / 2, visible.height / 2);
        return scene;
    };
    d.runWithScene(makeScene());
    for (int i = 0; i < 3; ++i) d.step(d.animationInterval());
    const std::string shot = dir.file("shot.png");
    ASSERT_TRUE(r->saveScreenshot(shot));

    // 1.875 pixels a point: the 100-point square covers pixels 446..633 x 866..1053.
    Color4 c;
    int w = 0;
    int h = 0;
    ASSERT_TRUE(testing::pngPixel(shot, 540, 960, c, &w, &h));
    EXPECT_EQ(w, 1080);
    EXPECT_EQ(h, 1920);
    EXPECT_TRUE(near(c, kRed));
    ASSERT_TRUE(testing::pngPixel(shot, 460, 880, c));
    EXPECT_TRUE(near(c, kRed));
    ASSERT_TRUE(testing::pngPixel(shot, 420, 960, c));
    EXPECT_TRUE(near(c, Color4{20, 200, 40, 255}));
    ASSERT_TRUE(testing::pngPixel(shot, 5, 1915, c));
    EXPECT_TRUE(near(c, Color4{20, 200, 40, 255}));

    // A squeezed scene hangs from the top edge: its lower part of the surface stays empty.
    squeeze = 0.5f;
    d.replaceScene(makeScene());
    for (int i = 0; i < 3; ++i) d.step(d.animationInterval());
    ASSERT_TRUE(r->saveScreenshot(shot));
    ASSERT_TRUE(testing::pngPixel(shot, 540, 480, c));  // the square, now at a quarter height
    EXPECT_TRUE(near(c, kRed));
    ASSERT_TRUE(testing::pngPixel(shot, 540, 100, c));
    EXPECT_TRUE(near(c, Color4{20, 200, 40, 255}));
    ASSERT_TRUE(testing::pngPixel(shot, 540, 1500, c));
    EXPECT_TRUE(near(c, kBlack));

    d.reset(Backends{});
    setAssetRoot("");
}

}  // namespace
}  // namespace rs
