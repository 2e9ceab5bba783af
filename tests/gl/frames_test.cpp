// The game's real frames drawn by engine/gl and by the software renderer from the same items,
// headless, compared pixel by pixel; and the comparison shown to catch the faults a GPU
// renderer is prone to.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/scenes.h"
#include "engine/director.h"
#include "engine/gl/gl_renderer.h"
#include "engine/sdl/sdl_fonts.h"
#include "engine/sdl/sdl_images.h"
#include "engine/sdl/sdl_pixel_sources.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/transition.h"
#include "game/puzzle/play_screen.h"
#include "gl_support.h"

namespace rs {
namespace {

using bench::Scenario;

/// What a faulty GPU renderer would do to the items it is given.
enum class Fault {
    None,
    FlippedTextures,   // pictures and text upside down (rows uploaded the other way)
    NoTint,            // the tint ignored: no colour, no opacity
    AdditiveForAlpha,  // alpha blending drawn as additive
    SortedByTexture,   // quads reordered by texture to save draw calls: z-order lost
};

const char* name(Fault f) {
    switch (f) {
        case Fault::None:
            return "none";
        case Fault::FlippedTextures:
            return "flipped textures";
        case Fault::NoTint:
            return "no tint";
        case Fault::AdditiveForAlpha:
            return "additive for alpha";
        case Fault::SortedByTexture:
            return "sorted by texture";
    }
    return "?";
}

/// Hands every item to both renderers: the software one as it is, the GL one with `fault`.
class BothRenderers : public Renderer {
public:
    BothRenderers(std::unique_ptr<SdlRenderer> software, std::unique_ptr<GlRenderer> gl)
        : m_software(std::move(software)), m_gl(std::move(gl)) {}

    bool drawing = false;  // off while the game is brought to the frame (nothing is drawn)
    Fault fault = Fault::None;

    void beginFrame(Size surface, const Affine& designToSurface) override {
        if (!drawing) return;
        m_software->beginFrame(surface, designToSurface);
        m_gl->beginFrame(surface, designToSurface);
        m_items.clear();
    }
    void draw(const DrawItem& item) override {
        if (!drawing) return;
        m_software->draw(item);
        m_items.push_back(item);
    }
    void endFrame() override {
        if (!drawing) return;
        spoil();
        for (const DrawItem& item : m_items) m_gl->draw(item);
        m_software->endFrame();
        m_gl->endFrame();
    }

    SdlRenderer& software() { return *m_software; }
    GlRenderer& gl() { return *m_gl; }

private:
    void spoil() {
        for (DrawItem& item : m_items) {
            switch (fault) {
                case Fault::FlippedTextures:
                    if (item.kind != DrawItem::Kind::Solid) {
                        Affine flip;
                        flip.d = -1;
                        flip.ty = item.size.height;
                        item.world = item.world * flip;
                    }
                    break;
                case Fault::NoTint:
                    item.tint = Color4{255, 255, 255, 255};
                    break;
                case Fault::AdditiveForAlpha:
                    if (item.blend == Blend::Alpha) item.blend = Blend::Additive;
                    break;
                case Fault::None:
                case Fault::SortedByTexture:
                    break;
            }
        }
        if (fault == Fault::SortedByTexture) {
            std::stable_sort(m_items.begin(), m_items.end(),
                             [](const DrawItem& a, const DrawItem& b) {
                                 if (a.kind != b.kind) return a.kind < b.kind;
                                 return a.content < b.content;
                             });
        }
    }

    std::unique_ptr<SdlRenderer> m_software;
    std::unique_ptr<GlRenderer> m_gl;
    std::vector<DrawItem> m_items;
};

RgbaImage softwareFrame(SdlRenderer& r) {
    RgbaImage out;
    SurfacePtr s = r.captureFrame();
    if (s == nullptr) return out;
    out.width = s->w;
    out.height = s->h;
    out.pixels.resize(static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h) * 4);
    std::uint8_t* o = out.pixels.data();
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            SDL_GetRGBA(row[x], s->format, &o[0], &o[1], &o[2], &o[3]);
            o += 4;
        }
    }
    return out;
}

/// The tolerance, in the units of compareFrames. The renderers sample and round differently:
/// SDL's software renderer scales pictures to whole-pixel rectangles and turns them with its
/// own rotator, the GPU filters at each pixel's centre, so an edge may land a pixel or two
/// apart and a blended colour some levels apart (measured on these frames: a mean distance
/// of 0.4 to 2.1 levels, 0.00 to 0.19% of the pixels far, at most 17% far in one 16 x 16
/// block, all on edges). So a pixel is far when a channel is more than 40 levels off from
/// each of its neighbours in the other frame, and a frame matches when at most 0.5% of its
/// pixels are far, no block is more than 25% far and the mean distance is at most 3 levels.
constexpr int kFarLevels = 40;
constexpr double kMaxFarShare = 0.005;
constexpr double kMaxBlockShare = 0.25;
constexpr double kMaxMean = 3.0;

::testing::AssertionResult withinTolerance(const testing::FrameDifference& d) {
    if (!d.sameSize) return ::testing::AssertionFailure() << "frames of different sizes";
    if (d.farShare <= kMaxFarShare && d.worstBlock <= kMaxBlockShare && d.mean <= kMaxMean) {
        return ::testing::AssertionSuccess() << d;
    }
    return ::testing::AssertionFailure() << d;
}

enum class Frame { Menu, PuzzleBallInFlight, ResultPanel, FadeHalfWay };

const char* name(Frame f) {
    switch (f) {
        case Frame::Menu:
            return "menu";
        case Frame::PuzzleBallInFlight:
            return "puzzle";
        case Frame::ResultPanel:
            return "result";
        case Frame::FadeHalfWay:
            return "fade";
    }
    return "?";
}

class GlFrames : public ::testing::TestWithParam<Frame> {
protected:
    void SetUp() override {
        ASSERT_NE(testing::glContext(), nullptr);
        auto images = std::make_unique<SdlImageCache>();
        auto fonts = std::make_unique<SdlFontCache>();
        m_pictures = std::make_unique<SdlPictureSource>(*images);
        m_text = std::make_unique<SdlTextSource>(*fonts);
        m_frame = GlFramebuffer::create(bench::kSurfaceWidth, bench::kSurfaceHeight);
        ASSERT_NE(m_frame, nullptr);
        auto software = SdlRenderer::createOffscreen(bench::kSurfaceWidth, bench::kSurfaceHeight,
                                                     *images, *fonts);
        auto gl = GlRenderer::create(*m_pictures, *m_text);
        ASSERT_NE(software, nullptr);
        ASSERT_NE(gl, nullptr);
        gl->setTarget(m_frame->id(), 0, 0, bench::kSurfaceWidth, bench::kSurfaceHeight);
        auto both = std::make_unique<BothRenderers>(std::move(software), std::move(gl));
        m_both = both.get();
        Backends b;
        b.renderer = std::move(both);
        b.images = std::move(images);
        b.fonts = std::move(fonts);
        m_scenario = std::make_unique<Scenario>(kindOf(GetParam()), std::move(b));
        ASSERT_TRUE(m_scenario->ok());
        bringTo(GetParam());
    }
    void TearDown() override {
        m_scenario.reset();  // the director drops its scenes here
        Director::get().reset(Backends{});
    }

    static Scenario::Kind kindOf(Frame f) {
        if (f == Frame::PuzzleBallInFlight) return Scenario::Kind::Puzzle;
        if (f == Frame::ResultPanel) return Scenario::Kind::Result;
        return Scenario::Kind::Menu;
    }

    void bringTo(Frame f) {
        Director& d = Director::get();
        switch (f) {
            case Frame::Menu:
                break;
            case Frame::PuzzleBallInFlight: {
                // The scenario's first swipe starts a 0.1 s slide: three frames in, it is
                // half-way.
                for (int i = 0; i < 3; ++i) m_scenario->frame();
                Play_Screen* s = m_scenario->screen();
                ASSERT_NE(s, nullptr);
                int moving = 0;
                for (int i = 1; i <= 25; ++i) moving += s->Ball[i]->runningActionCount() > 0;
                ASSERT_EQ(moving, 1);
                break;
            }
            case Frame::ResultPanel:
                // The circle turns for ever; a few frames on it stands at an odd angle.
                for (int i = 0; i < 7; ++i) m_scenario->frame();
                break;
            case Frame::FadeHalfWay: {
                // The play button starts a 0.5 s fade to black and into a game: 8 frames in,
                // the menu is half-way to black.
                const Vec2 p = bench::pixelOf(Vec2{384, 400});
                d.touchBegan(0, p);
                d.step(bench::kFrame);
                d.touchEnded(0, p);
                for (int i = 0; i < 8; ++i) d.step(bench::kFrame);
                ASSERT_NE(d.runningScene(), nullptr);
                ASSERT_TRUE(d.runningScene()->isTransition());
                break;
            }
        }
    }

    testing::FrameDifference drawWith(Fault fault) {
        m_both->fault = fault;
        m_both->drawing = true;
        Director::get().render();
        m_both->drawing = false;
        RgbaImage gl;
        EXPECT_TRUE(m_both->gl().readPixels(gl));
        return testing::compareFrames(softwareFrame(m_both->software()), gl, kFarLevels);
    }

    std::unique_ptr<SdlPictureSource> m_pictures;
    std::unique_ptr<SdlTextSource> m_text;
    std::unique_ptr<GlFramebuffer> m_frame;
    BothRenderers* m_both = nullptr;
    std::unique_ptr<Scenario> m_scenario;
};

TEST_P(GlFrames, MatchTheSoftwareRendererWithinTheTolerance) {
    EXPECT_TRUE(withinTolerance(drawWith(Fault::None))) << name(GetParam());
}

TEST_P(GlFrames, ToleranceCatchesTheFaultsThatShowInTheFrame) {
    // Every fault is caught in every frame it changes more than a few pixels of. Two leave a
    // frame nearly as it is: the menu's only tints are the snowflakes' (a few pixels each,
    // fading), and sorting by picture name keeps the menu's own order (so the menu under the
    // half-way fade barely moves; the menu on its own moves the title's rays and still fails).
    struct Case {
        Fault fault;
        bool caughtIn[4];  // menu, puzzle, result, fade
    };
    const Case cases[] = {
        {Fault::FlippedTextures, {true, true, true, true}},
        {Fault::NoTint, {false, true, true, true}},
        {Fault::AdditiveForAlpha, {true, true, true, true}},
        {Fault::SortedByTexture, {true, true, true, false}},
    };
    for (const Case& c : cases) {
        if (!c.caughtIn[static_cast<int>(GetParam())]) continue;
        const testing::FrameDifference d = drawWith(c.fault);
        EXPECT_FALSE(withinTolerance(d)) << name(GetParam()) << " with " << name(c.fault);
    }
}

/// The mean of a line of pixels (all channels but alpha), from (x, y) `count` steps of (dx, dy).
double lineMean(const RgbaImage& f, int x, int y, int dx, int dy, int count) {
    double sum = 0;
    for (int i = 0; i < count; ++i, x += dx, y += dy) {
        const std::uint8_t* p = &f.pixels[(static_cast<std::size_t>(y) * f.width + x) * 4];
        sum += p[0] + p[1] + p[2];
    }
    return sum / (3.0 * count);
}

struct Edges {
    double top, bottom, left, right;
};

Edges edgesOf(const RgbaImage& f) {
    return Edges{lineMean(f, 0, 0, 1, 0, f.width), lineMean(f, 0, f.height - 1, 1, 0, f.width),
                 lineMean(f, 0, 0, 0, 1, f.height), lineMean(f, f.width - 1, 0, 0, 1, f.height)};
}

TEST_P(GlFrames, ShownInAWindowKeepEveryEdge) {
    // A window at a zoom of the surface is whole pixels on each side, so its shape is the
    // surface's to within a pixel: the frame fills it, and each edge line shows what the
    // software frame's does (scaled, the colours are the mean of a line or two; a line left
    // black is 24 to 190 levels off).
    ASSERT_TRUE(withinTolerance(drawWith(Fault::None)));
    const Edges software = edgesOf(softwareFrame(m_both->software()));
    for (const double zoom : {1.0, 0.5623, 0.521, 0.4, 0.3557, 0.705}) {
        const int w = static_cast<int>(std::lround(bench::kSurfaceWidth * zoom));
        const int h = static_cast<int>(std::lround(bench::kSurfaceHeight * zoom));
        std::unique_ptr<GlFramebuffer> window = GlFramebuffer::create(w, h);
        ASSERT_NE(window, nullptr);
        m_frame->showIn(window->id(), w, h);
        RgbaImage shown;
        ASSERT_TRUE(window->readPixels(shown));
        const Edges e = edgesOf(shown);
        constexpr double kLevels = 12;
        const std::string where =
            std::string(name(GetParam())) + " in " + std::to_string(w) + " x " + std::to_string(h);
        EXPECT_NEAR(e.top, software.top, kLevels) << where;
        EXPECT_NEAR(e.bottom, software.bottom, kLevels) << where;
        EXPECT_NEAR(e.left, software.left, kLevels) << where;
        EXPECT_NEAR(e.right, software.right, kLevels) << where;
    }
}

INSTANTIATE_TEST_SUITE_P(Game, GlFrames,
                         ::testing::Values(Frame::Menu, Frame::PuzzleBallInFlight,
                                           Frame::ResultPanel, Frame::FadeHalfWay),
                         [](const auto& c) { return std::string(name(c.param)); });

}  // namespace
}  // namespace rs
