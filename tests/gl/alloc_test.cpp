// A steady frame of engine/gl allocates nothing: every allocation of the program is counted
// while the GL renderer draws the game's busy frames (the snow, the rocking title, the turning
// circle), after a warm-up that made their textures.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "bench/scenes.h"
#include "engine/director.h"
#include "engine/gl/gl_renderer.h"
#include "engine/sdl/sdl_fonts.h"
#include "engine/sdl/sdl_images.h"
#include "engine/sdl/sdl_pixel_sources.h"
#include "gl_support.h"

// Under AddressSanitizer the sanitizer owns operator new (and Mesa's LLVM frees through it), so
// the count is taken in the normal build only.
#if defined(__SANITIZE_ADDRESS__)
#define RS_COUNT_ALLOCATIONS 0
#else
#define RS_COUNT_ALLOCATIONS 1
#endif

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

}  // namespace

#if RS_COUNT_ALLOCATIONS
namespace {

void* allocate(std::size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1);
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t n) {
    return allocate(n);
}
void* operator new[](std::size_t n) {
    return allocate(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
#endif

namespace rs {
namespace {

using bench::Scenario;

/// The GL renderer, with allocations counted only while it runs.
class Counted : public Renderer {
public:
    explicit Counted(std::unique_ptr<GlRenderer> gl) : m_gl(std::move(gl)) {}
    bool counting = false;
    void beginFrame(Size surface, const Affine& designToSurface) override {
        g_counting = counting;
        m_gl->beginFrame(surface, designToSurface);
        g_counting = false;
    }
    void draw(const DrawItem& item) override {
        g_counting = counting;
        m_gl->draw(item);
        g_counting = false;
    }
    void endFrame() override {
        g_counting = counting;
        m_gl->endFrame();
        g_counting = false;
    }
    GlRenderer& gl() { return *m_gl; }

private:
    std::unique_ptr<GlRenderer> m_gl;
};

class SteadyFrames : public ::testing::TestWithParam<Scenario::Kind> {};

TEST_P(SteadyFrames, AllocateNothing) {
    if (!RS_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocations are counted without AddressSanitizer";
    ASSERT_NE(testing::glContext(), nullptr);
    auto images = std::make_unique<SdlImageCache>();
    auto fonts = std::make_unique<SdlFontCache>();
    SdlPictureSource pictures(*images);
    SdlTextSource text(*fonts);
    auto frame = GlFramebuffer::create(bench::kSurfaceWidth, bench::kSurfaceHeight);
    ASSERT_NE(frame, nullptr);
    auto gl = GlRenderer::create(pictures, text);
    ASSERT_NE(gl, nullptr);
    gl->setTarget(frame->id(), 0, 0, bench::kSurfaceWidth, bench::kSurfaceHeight);
    auto counted = std::make_unique<Counted>(std::move(gl));
    Counted* renderer = counted.get();
    Backends b;
    b.renderer = std::move(counted);
    b.images = std::move(images);
    b.fonts = std::move(fonts);
    {
        Scenario scenario(GetParam(), std::move(b));
        ASSERT_TRUE(scenario.ok());
        for (int i = 0; i < 10; ++i) scenario.frame();
        g_allocations = 0;
        renderer->counting = true;
        for (int i = 0; i < 120; ++i) scenario.frame();
        renderer->counting = false;
        EXPECT_EQ(g_allocations.load(), 0) << Scenario::name(GetParam());
        EXPECT_EQ(renderer->gl().lastFrame().uploads, 0);
        EXPECT_GT(renderer->gl().lastFrame().quads, 20);
    }
    Director::get().reset(Backends{});
}

INSTANTIATE_TEST_SUITE_P(Game, SteadyFrames,
                         ::testing::Values(Scenario::Kind::Menu, Scenario::Kind::Result),
                         [](const auto& c) { return std::string(Scenario::name(c.param)); });

}  // namespace
}  // namespace rs
