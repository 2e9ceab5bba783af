/*
 * Checks how surface pixels turn into design units under four resolution policies. The
 * parameterised tests build a harness per surface size and cover the fixed-height policy through
 * the director; the ViewPolicyTest cases make a View directly. Pixel y runs down from the top
 * left, while scene y runs up from the bottom left.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "engine/director.h"
#include "tests/support/harness.h"

namespace rs {
namespace {

// factor is height / 1024, and visibleWidth is width / factor rounded up: 1920 / 1024 = 1.875 and
// 1080 / 1.875 = 576, while the tall surface gives 472.6 and so 473.
struct SurfaceCase {
    const char* name;
    int width;
    int height;
    float visibleWidth;
    float factor;  // pixels per design unit
};

void PrintTo(const SurfaceCase& c, std::ostream* os) {
    *os << c.name;
}

class FixedHeightTest : public ::testing::TestWithParam<SurfaceCase> {};

TEST_P(FixedHeightTest, VisibleSizeKeepsTheHeightAndRoundsTheWidthUp) {
    const SurfaceCase& c = GetParam();
    testing::Harness h(c.width, c.height);
    EXPECT_EQ(h.director().visibleSize(), (Size{c.visibleWidth, 1024.0f}));
    EXPECT_EQ(h.director().visibleOrigin(), (Vec2{0.0f, 0.0f}));
    EXPECT_EQ(h.director().windowSize(),
              (Size{static_cast<float>(c.width), static_cast<float>(c.height)}));
    EXPECT_FLOAT_EQ(h.director().view()->scaleX(), c.factor);
    EXPECT_FLOAT_EQ(h.director().view()->scaleY(), c.factor);
}

TEST_P(FixedHeightTest, ViewPixelsMapToScenePointsWithTheOriginBottomLeft) {
    const SurfaceCase& c = GetParam();
    testing::Harness h(c.width, c.height);
    const float w = static_cast<float>(c.width);
    const float hh = static_cast<float>(c.height);
    EXPECT_EQ(h.director().viewToScene({0.0f, 0.0f}), (Vec2{0.0f, 1024.0f}));
    EXPECT_EQ(h.director().viewToScene({0.0f, hh}), (Vec2{0.0f, 0.0f}));
    const Vec2 corner = h.director().viewToScene({w, 0.0f});
    // Points are divided by the factor without rounding, so on the tall surface the right edge
    // lands near 472.6 and not at the visible width of 473.
    EXPECT_FLOAT_EQ(corner.x, w / c.factor);
    EXPECT_FLOAT_EQ(corner.y, 1024.0f);
    // pixelOf is the inverse.
    for (Vec2 p : {Vec2{100.0f, 200.0f}, Vec2{384.0f, 512.0f}, Vec2{1.5f, 1000.25f}}) {
        const Vec2 back = h.director().viewToScene(h.pixelOf(p));
        EXPECT_NEAR(back.x, p.x, 1e-3f);
        EXPECT_NEAR(back.y, p.y, 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Surfaces, FixedHeightTest,
    ::testing::Values(SurfaceCase{"ipad_768x1024", 768, 1024, 768.0f, 1.0f},
                      SurfaceCase{"phone_1080x1920", 1080, 1920, 576.0f, 1.875f},
                      SurfaceCase{"retina_1536x2048", 1536, 2048, 768.0f, 2.0f},
                      SurfaceCase{"tablet_1200x1600", 1200, 1600, 768.0f, 1.5625f},
                      SurfaceCase{"qhd_1440x2560", 1440, 2560, 576.0f, 2.5f},
                      SurfaceCase{"tall_1080x2340", 1080, 2340, 473.0f, 2340.0f / 1024.0f}),
    [](const ::testing::TestParamInfo<SurfaceCase>& c) { return c.param.name; });

TEST(ViewPolicyTest, ShowAllLetterboxesAndNoBorderCrops) {
    // A surface wider than the design: 2048x1024 against 768x1024.
    View showAll("t", 2048, 1024);
    // The smaller scale wins: min(2048 / 768, 1024 / 1024) = 1, which leaves (2048 - 768) / 2 =
    // 640 pixels of border on either side.
    showAll.setDesignResolution(768.0f, 1024.0f, ResolutionPolicy::ShowAll);
    EXPECT_EQ(showAll.visibleSize(), (Size{768.0f, 1024.0f}));
    EXPECT_EQ(showAll.viewToDesign({640.0f, 1024.0f}), (Vec2{0.0f, 0.0f}));  // left border ends

    View noBorder("t", 768, 2048);
    // The larger scale wins: max(768 / 768, 2048 / 1024) = 2. The surface then shows 768 / 2 = 384
    // units from the middle of the design, so (768 - 384) / 2 = 192 are cut off on the left.
    noBorder.setDesignResolution(768.0f, 1024.0f, ResolutionPolicy::NoBorder);
    EXPECT_FLOAT_EQ(noBorder.scaleX(), 2.0f);
    EXPECT_EQ(noBorder.visibleSize(), (Size{384.0f, 1024.0f}));
    EXPECT_EQ(noBorder.visibleOrigin(), (Vec2{192.0f, 0.0f}));
    EXPECT_EQ(noBorder.viewToDesign({0.0f, 2048.0f}), noBorder.visibleOrigin());

    View exact("t", 1000, 500);
    exact.setDesignResolution(500.0f, 500.0f, ResolutionPolicy::ExactFit);
    EXPECT_FLOAT_EQ(exact.scaleX(), 2.0f);
    EXPECT_FLOAT_EQ(exact.scaleY(), 1.0f);
}

TEST(ViewPolicyTest, FrameSizeChangeRecomputesTheDesignWidth) {
    View v("t", 1080, 1920);
    v.setDesignResolution(768.0f, 1024.0f, ResolutionPolicy::FixedHeight);
    // At the first size the visible width is 576, so 768 shows that it was worked out again for
    // the new frame.
    v.setFrameSize({1536.0f, 2048.0f});
    EXPECT_EQ(v.visibleSize(), (Size{768.0f, 1024.0f}));
}

TEST(ViewPolicyTest, SurfaceAttributesAreKept) {
    SurfaceAttributes a;
    a.depthBits = 16;
    a.multisamplingCount = 4;
    View::setSurfaceAttributes(a);
    EXPECT_EQ(View::surfaceAttributes().depthBits, 16);
    EXPECT_EQ(View::surfaceAttributes().multisamplingCount, 4);
    // The attributes are static and outlive this test, so the defaults are put back for whatever
    // runs later in the process.
    View::setSurfaceAttributes(SurfaceAttributes{});
}

}  // namespace
}  // namespace rs
