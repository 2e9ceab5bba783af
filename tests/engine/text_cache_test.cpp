#include "engine/text_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rs {
namespace {

struct Made {
    int pixelSize = 0;
    std::string font;
    std::string text;
};

DrawItem label(std::string_view text, float fontSize = 20.0f, std::string_view font = "a.ttf") {
    DrawItem item;
    item.kind = DrawItem::Kind::Text;
    item.content = text;
    item.font = font;
    item.fontSize = fontSize;
    return item;
}

Affine scaled(float s) {
    Affine m;
    m.a = s;
    m.d = s;
    return m;
}

struct TextCacheTest : ::testing::Test {
    TextCache<Made> cache;
    int makes = 0;

    const Made& find(const DrawItem& item, const Affine& toPixels, std::uint64_t frame) {
        return cache.find(item, toPixels, frame,
                          [this](const std::string& font, int pixelSize, const std::string& text) {
                              ++makes;
                              return Made{pixelSize, font, text};
                          });
    }
};

TEST_F(TextCacheTest, MakesAtTheShownSizeAndReusesWithinTheSlack) {
    const DrawItem item = label("Play");
    const Made& first = find(item, scaled(2.0f), 1);
    EXPECT_EQ(first.pixelSize, 40);
    EXPECT_EQ(first.font, "a.ttf");
    EXPECT_EQ(first.text, "Play");

    struct Case {
        float scale;
        int pixelSize;  // of the entry used
        int makes;      // so far
    };
    // 40 serves 34..46 (15 %); 47 is past it, so it is made and then serves 48 too.
    const std::vector<Case> cases = {
        {2.25f, 40, 1}, {1.75f, 40, 1}, {2.35f, 47, 2}, {2.4f, 47, 2}, {1.0f, 20, 3}, {2.0f, 40, 3},
    };
    // The last case asks for 40 pixels, which lies within 15 % of 47 as well (39.95 and up); the
    // 40 entry has to win.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(find(item, scaled(c.scale), 1).pixelSize, c.pixelSize);
        EXPECT_EQ(makes, c.makes);
    }
}

TEST_F(TextCacheTest, KeysOnFontSizeAndTextAndClampsThePixelSize) {
    find(label("Play"), scaled(1.0f), 1);
    find(label("Play", 20.0f, "b.ttf"), scaled(1.0f), 1);
    // Size 10 at scale 2 is 20 pixels, the same as the first label, yet it needs its own make: the
    // font size itself is part of the key.
    find(label("Play", 10.0f), scaled(2.0f), 1);
    find(label("Menu"), scaled(1.0f), 1);
    EXPECT_EQ(makes, 4);
    EXPECT_EQ(find(label("Play"), scaled(1.0f), 1).font, "a.ttf");
    EXPECT_EQ(makes, 4);

    // 20 x 0 gives 0 pixels, raised to 1; 20 x 100 gives 2000, cut to 1024.
    EXPECT_EQ(find(label("Tiny"), scaled(0.0f), 1).pixelSize, 1);
    EXPECT_EQ(find(label("Huge"), scaled(100.0f), 1).pixelSize, 1024);
}

TEST_F(TextCacheTest, EvictsWhatWentUnusedForLongerThanKept) {
    const DrawItem kept = label("Kept");
    const DrawItem dropped = label("Dropped");
    find(kept, scaled(1.0f), 1);
    find(kept, scaled(3.0f), 1);
    find(dropped, scaled(1.0f), 1);
    find(kept, scaled(1.0f), 5);  // only its 20-pixel picture is used again

    std::vector<std::string> drops;
    const auto drop = [&drops](const Made& m) {
        drops.push_back(m.text + std::to_string(m.pixelSize));
    };
    // At frame 11 the entries last used at frame 1 are 10 frames old, still within the limit. At
    // frame 12 they are 11 and go, while Kept20, used at frame 5, is 7 and stays.
    cache.evict(11, 10, drop);
    EXPECT_TRUE(drops.empty());
    cache.evict(12, 10, drop);
    EXPECT_EQ(drops, (std::vector<std::string>{"Dropped20", "Kept60"}));

    int left = 0;
    cache.forEach([&left](const Made&) { ++left; });
    EXPECT_EQ(left, 1);
    find(dropped, scaled(1.0f), 12);
    EXPECT_EQ(makes, 4);
}

}  // namespace
}  // namespace rs
