// engine/gl on its own quads, headless: blend modes against the software renderer, batching,
// textures made once, and what shows when a texture cannot be made.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/gl/gl_renderer.h"
#include "engine/sdl/sdl_fonts.h"
#include "engine/sdl/sdl_images.h"
#include "engine/sdl/sdl_pixel_sources.h"
#include "engine/sdl/sdl_renderer.h"
#include "gl_support.h"
#include "tests/desktop/test_util.h"
#include "tests/engine/fit_cases.h"
#include "tests/support/draw_items.h"
#include "tests/support/harness.h"

namespace rs {
namespace {

using testing::near;
using testing::picture;
using testing::place;
using testing::solid;
using testing::text;

constexpr int kWidth = 100;
constexpr int kHeight = 80;
constexpr Color4 kRed{255, 0, 0, 255};
constexpr Color4 kGreen{0, 255, 0, 255};
constexpr Color4 kBlue{0, 0, 255, 255};
constexpr Color4 kBlack{0, 0, 0, 255};
constexpr Color4 kMagenta{255, 0, 255, 255};
constexpr Color4 kWhite{255, 255, 255, 255};
constexpr const char* kFont = "Perfectly Together.otf";

/// Pictures in a temporary asset folder (and the game's font), drawn 100 x 80 by engine/gl
/// and, where a test compares, by the software renderer too.
class GlQuads : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(testing::glContext(), nullptr);
        ASSERT_FALSE(m_dir.path().empty());
        std::filesystem::copy_file(std::string(ROWSHIFT_ASSET_DIR) + "/" + kFont,
                                   m_dir.file(kFont));
        setAssetRoot(m_dir.path());
        // 20 x 10: top half green, bottom half blue, the four left columns red.
        ASSERT_TRUE(testing::writePng(m_dir.file("halves.png"), 20, 10, [](int x, int y) {
            if (x < 4) return kRed;
            return y < 5 ? kGreen : kBlue;
        }));
        ASSERT_TRUE(testing::writeSolidPng(m_dir.file("white.png"), 8, 8, kWhite));
        ASSERT_TRUE(testing::writeSolidPng(m_dir.file("grey.png"), 8, 8, Color4{90, 90, 90, 255}));
        // Premultiplied half-transparent red: (200, 0, 0) at alpha 128 stored as (100, 0, 0).
        ASSERT_TRUE(
            testing::writeSolidPng(m_dir.file("premultiplied.png"), 8, 8, Color4{100, 0, 0, 128}));
        m_gl = GlRenderer::create(m_pictures, m_text);
        ASSERT_NE(m_gl, nullptr);
        m_frame = GlFramebuffer::create(kWidth, kHeight);
        ASSERT_NE(m_frame, nullptr);
        m_gl->setTarget(m_frame->id(), 0, 0, kWidth, kHeight);
        m_software = SdlRenderer::createOffscreen(kWidth, kHeight, m_images, m_fonts);
        ASSERT_NE(m_software, nullptr);
    }
    void TearDown() override {
        m_gl.reset();
        m_frame.reset();
        setAssetRoot("");
    }

    void frame(const std::vector<DrawItem>& items, Renderer& r) {
        r.beginFrame(Size{kWidth, kHeight}, Affine::identity());
        for (const DrawItem& item : items) r.draw(item);
        r.endFrame();
    }
    void frame(const std::vector<DrawItem>& items) {
        frame(items, *m_gl);
        ASSERT_TRUE(m_gl->readPixels(m_pixels));
    }
    /// A pixel of the last GL frame, origin top left.
    Color4 at(int x, int y) const {
        const std::uint8_t* p = &m_pixels.pixels[(static_cast<std::size_t>(y) * kWidth + x) * 4];
        return Color4{p[0], p[1], p[2], p[3]};
    }
    Color4 softwareAt(int x, int y) {
        Color4 c;
        EXPECT_TRUE(m_software->pixel(x, y, c));
        return c;
    }

    testing::LogCapture m_log;
    testing::TempDir m_dir;
    SdlImageCache m_images;
    SdlFontCache m_fonts;
    SdlPictureSource m_pictures{m_images};
    SdlTextSource m_text{m_fonts};
    std::unique_ptr<GlRenderer> m_gl;
    std::unique_ptr<GlFramebuffer> m_frame;
    std::unique_ptr<SdlRenderer> m_software;
    RgbaImage m_pixels;
};

TEST_F(GlQuads, PicturesShowUprightAndFollowTurns) {
    // Unrotated at (40,30): the picture's top row is the quad's top (smaller pixel y).
    frame({picture("halves.png", place(40, 30), {20, 10})});
    EXPECT_TRUE(near(at(50, 80 - 38), kGreen));
    EXPECT_TRUE(near(at(50, 80 - 32), kBlue));
    EXPECT_TRUE(near(at(41, 80 - 35), kRed));
    EXPECT_TRUE(near(at(70, 80 - 35), kBlack));
    // A quarter turn clockwise: the left column (red) is the top edge, the top half the right.
    frame({picture("halves.png", place(40, 60, 90), {20, 10})});
    EXPECT_TRUE(near(at(45, 80 - 58), kRed));
    EXPECT_TRUE(near(at(48, 80 - 50), kGreen));
    EXPECT_TRUE(near(at(42, 80 - 50), kBlue));
}

TEST_F(GlQuads, ShearedQuadsLandWhereTheSoftwareRendererPutsThem) {
    Affine shear = place(20, 20);
    shear.c = 0.8f;  // x moves with y: a parallelogram, as a turned flake under a squeeze
    shear.d = 1.5f;
    const std::vector<DrawItem> items{solid({0, 0}, {100, 80}, Color4{30, 30, 60, 255}),
                                      picture("halves.png", shear, {40, 30}),
                                      picture("halves.png", place(70, 40, 33), {20, 20})};
    frame(items, *m_software);
    frame(items);
    SurfacePtr s = m_software->captureFrame();
    ASSERT_NE(s, nullptr);
    RgbaImage software;
    software.width = s->w;
    software.height = s->h;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            Color4 c;
            SDL_GetRGBA(row[x], s->format, &c.r, &c.g, &c.b, &c.a);
            software.pixels.insert(software.pixels.end(), {c.r, c.g, c.b, c.a});
        }
    }
    const testing::FrameDifference d = testing::compareFrames(m_pixels, software, 40);
    // The frames test's tolerance, but for the share of far pixels: on so small a frame the
    // edges of magnified pictures are a larger part of it (measured: 1.9% far, mean 2.1, worst
    // block 19%; half the shear gives 9%, 19 and 86%).
    EXPECT_LT(d.farShare, 0.03) << d;
    EXPECT_LT(d.worstBlock, 0.25) << d;
    EXPECT_LT(d.mean, 3.0) << d;
}

TEST_F(GlQuads, TintOpacityAndBlendModesMatchTheSoftwareRenderer) {
    struct Case {
        const char* what;
        DrawItem item;
    };
    const Case cases[] = {
        {"alpha, tinted and half opaque",
         picture("white.png", place(10, 10), {30, 30}, Color4{255, 60, 0, 128})},
        {"alpha solid", solid({10, 10}, {30, 30}, Color4{0, 200, 100, 77})},
        {"additive picture",
         picture("grey.png", place(10, 10), {30, 30}, Color4{255, 255, 255, 200}, Blend::Additive)},
        {"additive solid", solid({10, 10}, {30, 30}, Color4{0, 100, 0, 255}, Blend::Additive)},
        {"opacity 0", solid({10, 10}, {30, 30}, Color4{255, 255, 255, 0})},
    };
    for (const Case& c : cases) {
        const std::vector<DrawItem> items{solid({0, 0}, {100, 80}, Color4{40, 20, 160, 255}),
                                          c.item};
        frame(items, *m_software);
        frame(items);
        EXPECT_TRUE(near(at(25, 55), softwareAt(25, 55), 2)) << c.what;
        EXPECT_EQ(at(25, 55).a, 255) << c.what;  // the frame stays opaque
        EXPECT_TRUE(near(at(70, 20), Color4{40, 20, 160, 255}, 0)) << c.what;
    }
}

TEST_F(GlQuads, PremultipliedPicturesAddTheirColourAndFadeEveryChannel) {
    // The software renderer has no premultiplied blending (it warns and blends by alpha), so
    // this is held against the formula: out = colour * opacity + under * (1 - alpha * opacity).
    const Color4 under{40, 20, 160, 255};
    frame({solid({0, 0}, {100, 80}, under),
           picture("premultiplied.png", place(0, 0), {50, 80}, kWhite, Blend::Premultiplied),
           picture("premultiplied.png", place(50, 0), {50, 80}, Color4{255, 255, 255, 128},
                   Blend::Premultiplied)});
    const auto blend = [](int colour, int underneath, double alpha) {
        return static_cast<std::uint8_t>(std::lround(colour + underneath * (1 - alpha)));
    };
    const double a = 128 / 255.0;
    EXPECT_TRUE(
        near(at(25, 40), Color4{blend(100, 40, a), blend(0, 20, a), blend(0, 160, a), 255}, 2));
    EXPECT_TRUE(near(at(75, 40),
                     Color4{blend(50, 40, a * a), blend(0, 20, a * a), blend(0, 160, a * a), 255},
                     2));
}

TEST_F(GlQuads, ConsecutiveQuadsOfOneTextureAndBlendAreOneDrawCall) {
    const DrawItem a = picture("white.png", place(0, 0), {10, 10});
    const DrawItem b = picture("halves.png", place(20, 0), {10, 10});
    DrawItem aAdded = a;
    aAdded.blend = Blend::Additive;
    const DrawItem box = solid({0, 40}, {10, 10}, kRed);
    const DrawItem label = text("7", place(50, 40), {10, 20}, 16, kFont);
    struct Case {
        const char* what;
        std::vector<DrawItem> items;
        int drawCalls;
        int textureBinds;
    };
    const Case cases[] = {
        {"one picture four times", {a, a, a, a}, 1, 1},
        {"two pictures in turn", {a, b, a, b}, 4, 4},
        {"one picture, two blends", {a, a, aAdded, aAdded}, 2, 1},
        {"runs of two pictures", {a, a, a, b, b, a}, 3, 3},
        {"solid boxes", {box, box, box}, 1, 1},
        {"one text", {label, label}, 1, 1},
        {"nothing to draw", {}, 0, 0},
    };
    for (const Case& c : cases) {
        frame(c.items);
        EXPECT_EQ(m_gl->lastFrame().drawCalls, c.drawCalls) << c.what;
        EXPECT_EQ(m_gl->lastFrame().textureBinds, c.textureBinds) << c.what;
        EXPECT_EQ(m_gl->lastFrame().quads, static_cast<int>(c.items.size())) << c.what;
    }
}

TEST_F(GlQuads, MoreQuadsThanOneBufferHoldsAreAllDrawn) {
    // 16-bit indices reach 16384 quads: a frame with more draws in more than one go.
    std::vector<DrawItem> items(20000, solid({0, 0}, {1, 1}, kRed));
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i].world = place(static_cast<float>(i % 100), static_cast<float>(i / 100 % 80));
        items[i].tint = i < 17000 ? kRed : kGreen;
    }
    frame(items);
    EXPECT_EQ(m_gl->lastFrame().quads, 20000);
    // Solid quads share a texture whatever their colour: one call for each buffer's worth.
    EXPECT_EQ(m_gl->lastFrame().drawCalls, 2);
    // Each of the 8000 places is drawn two or three times, the last time by quad 16000 + place
    // (for places below 4000): green from place 1000 on, red below it, and red from 4000 on,
    // whose last quad came before the buffer filled.
    EXPECT_TRUE(near(at(0, 79 - 15), kGreen));  // place 1500
    EXPECT_TRUE(near(at(0, 79 - 5), kRed));     // place 500
    EXPECT_TRUE(near(at(0, 79 - 50), kRed));    // place 5000
}

TEST_F(GlQuads, PicturesAreMadeOnceAndRemadeWhenTheirPixelsChange) {
    EXPECT_TRUE(m_images.addImageData("embedded", testing::readBytes(m_dir.file("halves.png"))));
    for (int i = 0; i < 5; ++i) {
        frame({picture("embedded", place(40, 30), {20, 10}),
               picture("white.png", place(0, 0), {8, 8})});
        EXPECT_EQ(m_gl->lastFrame().uploads, i == 0 ? 2 : 0) << "frame " << i;
    }
    EXPECT_TRUE(near(at(50, 80 - 38), kGreen));
    EXPECT_TRUE(m_images.addImageData("embedded", testing::readBytes(m_dir.file("white.png"))));
    frame(
        {picture("embedded", place(40, 30), {20, 10}), picture("white.png", place(0, 0), {8, 8})});
    EXPECT_EQ(m_gl->lastFrame().uploads, 1);
    EXPECT_TRUE(near(at(50, 80 - 38), kWhite));
    EXPECT_EQ(m_gl->pictureTextures(), 2u);
    EXPECT_EQ(m_images.decodeCount(), 1);  // white.png; the embedded bytes are not a file
}

TEST_F(GlQuads, TextIsRasterisedOnceAtTheSizeItShows) {
    for (int i = 0; i < 10; ++i) frame({text("12", place(10, 10), {30, 20}, 16, kFont)});
    EXPECT_EQ(m_gl->textRasterisations(), 1);
    // White text, tinted by nothing: some pixel inside is bright.
    int bright = 0;
    for (int y = 50; y < 70; ++y) {
        for (int x = 10; x < 40; ++x) bright += at(x, y).g > 200;
    }
    EXPECT_GT(bright, 10);
    // Shown at twice the size, it is drawn again at that size.
    Affine twice = place(10, 10);
    twice.a = twice.d = 2;
    frame({text("12", twice, {30, 20}, 16, kFont)});
    EXPECT_EQ(m_gl->textRasterisations(), 2);
}

TEST_F(GlQuads, TextNoLongerDrawnIsReleased) {
    // A label that shows a new text every frame, as a running figure does, then nothing.
    const testing::LiveObjects before = testing::liveObjects();
    int most = 0;
    for (int i = 0; i < 400; ++i) {
        frame({text(std::to_string(i), place(10, 10), {30, 20}, 16, kFont)});
        if (i % 50 == 49) most = std::max(most, testing::liveObjects().textures);
    }
    EXPECT_EQ(m_gl->textRasterisations(), 400);
    // Kept while recent (two seconds of frames), not for ever.
    EXPECT_GT(most, before.textures + 100);
    EXPECT_LT(most, before.textures + 130);
    for (int i = 0; i < 130; ++i) frame({});
    EXPECT_EQ(testing::liveObjects().textures, before.textures);
}

TEST(GlFramebufferPlacement, FillsTheSideThatFitsAndEveryPixelThePictureTouches) {
    ASSERT_NE(testing::glContext(), nullptr);
    std::unique_ptr<GlFramebuffer> frame =
        GlFramebuffer::create(testing::kFitWidth, testing::kFitHeight);
    ASSERT_NE(frame, nullptr);
    for (const testing::FitCase& c : testing::kFitCases) {
        const GlFramebuffer::Placement p = frame->placeIn(c.outWidth, c.outHeight);
        const std::string where = std::to_string(c.outWidth) + " x " + std::to_string(c.outHeight);
        EXPECT_EQ(p.x, c.want.x) << where;
        EXPECT_EQ(p.y, c.want.y) << where;
        EXPECT_EQ(p.width, c.want.width) << where;
        EXPECT_EQ(p.height, c.want.height) << where;
    }
}

TEST_F(GlQuads, TextureThatCannotBeMadeIsOneErrorAndAPlaceholder) {
    m_gl->limitTextureSize(16);
    // halves.png is 20 pixels wide; the rectangle shows the checkerboard instead, three frames
    // running, with one line said.
    for (int i = 0; i < 3; ++i) frame({picture("halves.png", place(0, 0), {64, 64})});
    EXPECT_EQ(m_log.count("halves.png"), 1);
    EXPECT_TRUE(near(at(4, 80 - 60), kMagenta));
    EXPECT_TRUE(near(at(12, 80 - 60), kBlack));

    // Text whose picture is wider than 16 pixels: the same.
    for (int i = 0; i < 3; ++i) frame({text("wide text", place(0, 0), {64, 64}, 14, kFont)});
    EXPECT_EQ(m_log.count("wide text"), 1);
    EXPECT_TRUE(near(at(4, 80 - 60), kMagenta));

    // A missing font: its own error (from the font cache) and the placeholder, as the software
    // renderer shows it.
    const std::vector<DrawItem> missing{text("12", place(0, 0), {64, 64}, 14, "nope.ttf")};
    frame(missing);
    frame(missing, *m_software);
    EXPECT_EQ(m_log.count("nope.ttf"), 1);
    EXPECT_TRUE(near(at(4, 80 - 60), kMagenta));
    EXPECT_TRUE(near(softwareAt(4, 80 - 60), kMagenta));
}

TEST_F(GlQuads, MissingPictureShowsTheSourcesPlaceholder) {
    for (int i = 0; i < 3; ++i) frame({picture("nope.png", place(0, 0), {64, 64})});
    EXPECT_EQ(m_log.count("nope.png"), 1);
    EXPECT_TRUE(near(at(4, 80 - 60), kMagenta));
    EXPECT_TRUE(near(at(12, 80 - 60), kBlack));
}

}  // namespace
}  // namespace rs
