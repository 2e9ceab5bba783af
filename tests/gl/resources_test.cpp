// What engine/gl keeps alive while a player goes round and round: menu, a game, back to the
// menu. The context's own count of live textures and buffers (not the renderer's bookkeeping)
// must stop growing once the first rounds have made what the game shows; and a headless frame,
// which nothing shows, must still reach the driver, which holds all of a frame until then.

#include <gtest/gtest.h>

#include <malloc.h>

#include <memory>

#include "bench/scenes.h"
#include "engine/director.h"
#include "engine/gl/gl_renderer.h"
#include "engine/sdl/sdl_fonts.h"
#include "engine/sdl/sdl_images.h"
#include "engine/sdl/sdl_pixel_sources.h"
#include "game/puzzle/play_screen.h"
#include "gl_support.h"

// AddressSanitizer keeps freed blocks in quarantine and answers mallinfo2 itself, so the heap
// is read in the normal build only.
#if defined(__SANITIZE_ADDRESS__)
#define RS_READ_HEAP 0
#else
#define RS_READ_HEAP 1
#endif

namespace rs {
namespace {

std::size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

constexpr int kWidth = 270;
constexpr int kHeight = 480;

class GlResources : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(testing::glContext(), nullptr);
        auto images = std::make_unique<SdlImageCache>();
        auto fonts = std::make_unique<SdlFontCache>();
        m_pictures = std::make_unique<SdlPictureSource>(*images);
        m_text = std::make_unique<SdlTextSource>(*fonts);
        m_frame = GlFramebuffer::create(kWidth, kHeight);
        ASSERT_NE(m_frame, nullptr);
        auto gl = GlRenderer::create(*m_pictures, *m_text);
        ASSERT_NE(gl, nullptr);
        gl->setTarget(m_frame->id(), 0, 0, kWidth, kHeight);
        m_gl = gl.get();
        Backends b;
        b.renderer = std::move(gl);
        b.images = std::move(images);
        b.fonts = std::move(fonts);
        ASSERT_TRUE(bench::startGame(std::move(b), kWidth, kHeight));
    }
    void TearDown() override {
        Director::get().shutdown();
        Director::get().reset(Backends{});
    }

    static void frames(int n) {
        for (int i = 0; i < n; ++i) Director::get().step(bench::kFrame);
    }
    static void tap(Vec2 pixel) {
        Director& d = Director::get();
        d.touchBegan(0, pixel);
        d.step(bench::kFrame);
        d.touchEnded(0, pixel);
    }

    /// From the menu into a game, a slide and a few seconds of its clock, and back to the menu.
    /// False when the game did not go there.
    bool round() {
        frames(100);  // the menu's buttons come in
        tap(bench::pixelOf(Vec2{384, 400}));
        frames(40);
        Play_Screen* s = bench::runningLayer<Play_Screen>();
        if (s == nullptr) return false;
        tap(bench::pixelOf(s->screenPoint(384, 760)));  // the clock starts
        frames(2);
        const Vec2 from = bench::pixelOf(s->slotPoint(game::rules::slotIndex(1, 1)));
        const Vec2 to{from.x - 0.1f * kWidth, from.y};
        Director& d = Director::get();
        d.touchBegan(0, from);
        d.touchMoved(0, to);
        d.step(bench::kFrame);
        d.touchEnded(0, to);
        frames(150);  // the clock's label shows three new texts
        if (s->Move_Count != 1) return false;
        tap(bench::pixelOf(s->screenPoint(284, 60)));  // home
        frames(40);
        return bench::runningLayer<Play_Screen>() == nullptr;
    }

    std::unique_ptr<SdlPictureSource> m_pictures;
    std::unique_ptr<SdlTextSource> m_text;
    std::unique_ptr<GlFramebuffer> m_frame;
    GlRenderer* m_gl = nullptr;
};

TEST_F(GlResources, RoundsOfNewGamesKeepTheLiveTexturesAndBuffersBounded) {
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(round()) << "round " << i + 1;
    const testing::LiveObjects warm = testing::liveObjects();
    const std::size_t pictures = m_gl->pictureTextures();
    EXPECT_GT(warm.textures, 0);
    EXPECT_GT(warm.buffers, 0);
    for (int i = 5; i < 15; ++i) ASSERT_TRUE(round()) << "round " << i + 1;
    const testing::LiveObjects later = testing::liveObjects();
    // The rounds end on the same screen at the same point, so what is live is the same, to the
    // object: the menu's pictures, its texts still kept, the two quad buffers.
    EXPECT_EQ(later.textures, warm.textures);
    EXPECT_EQ(later.buffers, warm.buffers);
    EXPECT_EQ(m_gl->pictureTextures(), pictures);
}

TEST_F(GlResources, HeadlessFramesLeaveTheHeapFlat) {
    if (!RS_READ_HEAP) GTEST_SKIP() << "the heap is read without AddressSanitizer";
    // The title screen, its buttons in and its snow falling, and its textures made.
    frames(200);
    const std::size_t before = heapInUse();
    frames(200);
    const std::size_t after = heapInUse();
    // Never handed to the driver, these 200 frames hold tens of megabytes (their vertex stores
    // and what they would rasterise); flushed, what is left is the allocator's noise.
    EXPECT_LT(after, before + (4u << 20)) << "heap " << before << " -> " << after << " bytes";
}

}  // namespace
}  // namespace rs
