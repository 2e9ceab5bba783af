// The page's own backends under node: localStorage settings, the host bridge through the page's
// host object, pictures through stb_image and text through stb_truetype.

#include <emscripten.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets.h"
#include "engine/jni/host_calls.h"
#include "game/host/ad_call_jni.h"
#include "tests/support/files.h"
#include "tests/support/harness.h"
#include "web/fonts.h"
#include "web/pictures.h"
#include "web/web_settings.h"

namespace {

// clang-format off
EM_JS(void, storage_clear, (), {
    testStorage.items.clear();
    testStorage.refuse = false;
    testStorage.quota = Infinity;
});
// The store is full but for `room` characters.
EM_JS(void, storage_fill, (int room), { testStorage.quota = testStorage.used() + room; });
// Returns every stored pair as "key=value", sorted and comma-joined, so two dumps compare equal
// whatever order the keys were written in. The text is a malloc'd copy that the caller must free;
// the extra byte is for the terminating NUL.
EM_JS(char*, storage_dump, (), {
    const pairs = [];
    testStorage.items.forEach((v, k) => pairs.push(k + "=" + v));
    const text = pairs.sort().join(",");
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// Puts text straight into the stored items, bypassing LocalStorageSettings, so a test can plant
// values that setInt could not produce.
EM_JS(void, storage_put, (const char* key, const char* value), {
    testStorage.items.set(UTF8ToString(key), UTF8ToString(value));
});
EM_JS(int, storage_has, (const char* key), { return testStorage.items.has(UTF8ToString(key)); });
// A missing key also comes back as 0, because Number(undefined) is NaN and NaN becomes 0 as a C
// int. Use storage_has to tell the two apart.
EM_JS(int, storage_int, (const char* key), {
    return Number(testStorage.items.get(UTF8ToString(key)));
});
// The refusal lasts until storage_clear resets it.
EM_JS(void, storage_refuse, (), { testStorage.refuse = true; });
EM_JS(void, host_install, (), {
    Module.hostCalls = [];
    Module["rowshiftHost"] = {
        isInterstitialAvailable() { Module.hostCalls.push("isInterstitialAvailable"); return true; },
        showInterstitial() { Module.hostCalls.push("showInterstitial"); },
        shareGame(flag) { Module.hostCalls.push("shareGame:" + flag); },
        openRateGame() { throw new Error("no store here"); },
    };
});
// Removes only the host object; the recorded calls stay in Module.hostCalls.
EM_JS(void, host_remove, (), { delete Module["rowshiftHost"]; });
EM_JS(int, host_call_count, (), { return Module.hostCalls.length; });
// The calls in the order they were made, not sorted, so tests can check the sequence. The caller
// frees the returned buffer.
EM_JS(char*, host_calls_joined, (), {
    const text = Module.hostCalls.join(",");
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// clang-format on

std::string hostCalls() {
    char* text = host_calls_joined();
    std::string s = text;
    free(text);
    return s;
}

// Each test starts with an empty store that accepts writes without a quota, since storage_clear
// also undoes storage_refuse and storage_fill.
class LocalStorageSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { storage_clear(); }
    rs::testing::LogCapture log;
};

// A key that was never stored is normal on a first run, so it gives the caller's default without a
// log line, unlike a damaged value.
TEST_F(LocalStorageSettingsTest, NeverWrittenReadsAsTheDefault) {
    rs::web::LocalStorageSettings s;
    EXPECT_EQ(s.getInt("LEVEL_HSCORE_KEY", 0), 0);
    EXPECT_EQ(s.getInt("LOOP_HS_KEY", 7), 7);
    EXPECT_TRUE(log.lines().empty());
}

// The inner scope ends the first settings object, so the second can know the values only from
// storage.
TEST_F(LocalStorageSettingsTest, ValuesReachStorageAtFlushAndAreReadByTheNextRun) {
    {
        rs::web::LocalStorageSettings s;
        s.setInt("LEVEL_HSCORE_KEY", 42);
        // setInt changes memory only; the getInt below already sees 42 while storage has no such
        // key.
        EXPECT_FALSE(storage_has("LEVEL_HSCORE_KEY")) << "written before the flush";
        EXPECT_EQ(s.getInt("LEVEL_HSCORE_KEY"), 42);
        EXPECT_TRUE(s.flush());
        EXPECT_EQ(storage_int("LEVEL_HSCORE_KEY"), 42);
        s.setInt("LOOP_HS_KEY", 1);
        EXPECT_TRUE(s.flush());
    }
    rs::web::LocalStorageSettings next;
    EXPECT_EQ(next.getInt("LEVEL_HSCORE_KEY"), 42);
    EXPECT_EQ(next.getInt("LOOP_HS_KEY"), 1);
}

TEST_F(LocalStorageSettingsTest, EveryFlushWritesEverythingSetAgain) {
    rs::web::LocalStorageSettings s;
    s.setInt("LEVEL_HSCORE_KEY", 30);
    ASSERT_TRUE(s.flush());
    storage_clear();  // another tab, or the player clearing the site's data
    s.setInt("LOOP_HS_KEY", 1);
    ASSERT_TRUE(s.flush());
    // Only LOOP_HS_KEY was set since the first flush, yet 30 must be back too: a flush writes all
    // values set on this object, not just those changed since the last one.
    EXPECT_EQ(storage_int("LEVEL_HSCORE_KEY"), 30);
    EXPECT_EQ(storage_int("LOOP_HS_KEY"), 1);
}

TEST_F(LocalStorageSettingsTest, DamagedValuesGiveOneWarningEachAndTheDefault) {
    // Parsing must take the whole text as a plain decimal int. JavaScript's Number would accept "
    // 5", "1.5" and "0x10" (as 16), and 99999999999 is a number too, but past the int maximum of
    // 2147483647.
    const std::vector<std::string> damaged = {"",    "abc",  "12x",         " 5",
                                              "1.5", "0x10", "99999999999", "--3"};
    for (const std::string& text : damaged) {
        SCOPED_TRACE("stored \"" + text + "\"");
        storage_clear();
        // One capture serves the whole loop, so it is emptied for the count below to cover this
        // case alone.
        log.clear();
        storage_put("LEVEL_HSCORE_KEY", text.c_str());
        rs::web::LocalStorageSettings s;
        EXPECT_EQ(s.getInt("LEVEL_HSCORE_KEY", 0), 0);
        // The second read must give the default again without a second warning.
        EXPECT_EQ(s.getInt("LEVEL_HSCORE_KEY", 0), 0);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, rs::LogLevel::Warn);
        EXPECT_NE(log.lines()[0].message.find("LEVEL_HSCORE_KEY"), std::string::npos);
        // The game's next write replaces the damaged value.
        s.setInt("LEVEL_HSCORE_KEY", 12);
        EXPECT_TRUE(s.flush());
        EXPECT_EQ(storage_int("LEVEL_HSCORE_KEY"), 12);
    }
    // Both ends of the int range are valid. The default of 99 matches none of these texts, so a
    // value wrongly rejected would show.
    for (const char* good : {"0", "-4", "2147483647", "-2147483648"}) {
        storage_put("LOOP_HS_KEY", good);
        rs::web::LocalStorageSettings s;
        EXPECT_EQ(s.getInt("LOOP_HS_KEY", 99), std::stoi(good)) << good;
    }
}

// A flush that the store refuses returns false and logs one line carrying the browser's exception
// name, while the value set stays readable for the rest of the run.
TEST_F(LocalStorageSettingsTest, ARefusingStoreFailsTheFlushAndKeepsTheValueInMemory) {
    rs::web::LocalStorageSettings s;
    storage_refuse();
    s.setInt("LEVEL_HSCORE_KEY", 9);
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(s.getInt("LEVEL_HSCORE_KEY"), 9);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].message.find("QuotaExceededError"), std::string::npos);
}

// Copies the dump into a std::string and frees the JavaScript side's buffer, which must not be
// used afterwards.
std::string storageDump() {
    char* text = storage_dump();
    std::string s = text;
    free(text);
    return s;
}

// A first solve on a full store: the best value fits as a replacement, LOOP_HS_KEY (new) does
// not. Whatever the store held before, a refused flush leaves exactly that, never half of it.
TEST_F(LocalStorageSettingsTest, ARefusedWriteLeavesTheStoreAsTheFlushFoundIt) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> stored;
        // Characters still free once the pairs in `stored` are in place.
        int room;
    };
    // Counting key and value, LEVEL_HSCORE_KEY=80 takes 16 + 2 = 18 characters and LOOP_HS_KEY=1
    // takes 11 + 1 = 12. Replacing "0" uses 1 of the 2 free, leaving 1; replacing "12 moves" frees
    // 6; an empty store with room for 18 is left with 0. Each time the first value fits and the
    // second does not.
    const std::vector<Case> cases = {
        {"a first-time player's store", {{"LEVEL_HSCORE_KEY", "0"}}, 2},
        {"a damaged best value", {{"LEVEL_HSCORE_KEY", "12 moves"}}, 0},
        {"nothing stored yet", {}, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storage_clear();
        log.clear();
        for (const auto& [key, text] : c.stored) storage_put(key, text);
        const std::string before = storageDump();
        // Must follow the seeding, as the quota is worked out from what is stored at this moment.
        storage_fill(c.room);
        rs::web::LocalStorageSettings s;
        s.setInt("LEVEL_HSCORE_KEY", 80);
        s.setInt("LOOP_HS_KEY", 1);
        EXPECT_FALSE(s.flush());
        // By the time LOOP_HS_KEY is refused the best value may already be written, so the flush
        // has to undo it: back to the old text, or to no key at all in the last case.
        EXPECT_EQ(storageDump(), before);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, rs::LogLevel::Warn);
        EXPECT_NE(log.lines()[0].message.find("LOOP_HS_KEY"), std::string::npos);
        // The game plays on with what it has.
        EXPECT_EQ(s.getInt("LEVEL_HSCORE_KEY"), 80);
        EXPECT_EQ(s.getInt("LOOP_HS_KEY"), 1);
    }
    // Room made again: the next flush stores the whole pair.
    storage_clear();
    rs::web::LocalStorageSettings s;
    s.setInt("LEVEL_HSCORE_KEY", 80);
    s.setInt("LOOP_HS_KEY", 1);
    // The pair needs 18 + 12 = 30 characters: 20 holds only the first value, 100 holds both.
    storage_fill(20);
    EXPECT_FALSE(s.flush()) << "room for the best value alone";
    EXPECT_EQ(storageDump(), "");
    storage_fill(100);
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(storageDump(), "LEVEL_HSCORE_KEY=80,LOOP_HS_KEY=1");
}

class PageHost : public ::testing::Test {
protected:
    void SetUp() override {
        host_install();
        AdCall_Jni::takeCalls();
    }
    void TearDown() override { host_remove(); }
    rs::testing::LogCapture log;
};

// Two names are in play: the C++ operation and the page method it reaches, so showFullScreenAd
// arrives as showInterstitial.
TEST_F(PageHost, OperationsReachThePageMethodsOfTheirHostNames) {
    AdCall_Jni::showFullScreenAd();
    AdCall_Jni::ShareImageToJNI(true);
    AdCall_Jni::ShareImageToJNI(false);
    EXPECT_TRUE(AdCall_Jni::isFull_PageAdAvailable());
    // The flag arrives as a real JavaScript boolean, because the bridge passes `argument !== 0`; a
    // bare int would be recorded as "shareGame:1".
    EXPECT_EQ(hostCalls(),
              "showInterstitial,shareGame:true,shareGame:false,isInterstitialAvailable");
    EXPECT_TRUE(log.contains(" Full Page is Loaded "));
}

// A missing method fails the lookup and is never called. A throwing one is caught in rs_host_call,
// which returns -1, so callVoid gives false and the next operation still runs.
TEST_F(PageHost, AMissingMethodIsNotCalledAndAThrowingOneDoesNotStopTheGame) {
    AdCall_Jni::MoreGame();  // the stand-in page has no OpenMoreGame
    AdCall_Jni::RateGame();  // throws inside the page
    AdCall_Jni::showFullScreenAd();
    EXPECT_EQ(hostCalls(), "showInterstitial");
    // The C++ record lists what the game asked for, including the two operations that had no
    // effect on the page.
    const std::vector<std::string> made = {"MoreGame", "RateGame", "showFullScreenAd"};
    EXPECT_EQ(AdCall_Jni::takeCalls(), made);
}

TEST(PageWithoutHost, NothingIsFound) {
    host_remove();
    // The lookup happens in the constructor, so the host has to be gone before this line. The web
    // bridge ignores the signature.
    rs::jni::HostMethod m("showInterstitial", "()V");
    EXPECT_FALSE(m.found());
    EXPECT_FALSE(m.callVoid());
}

TEST(StbPictures, DecodesTheGamePicturesOnceAndShowsAPlaceholderForOthers) {
    rs::testing::LogCapture log;
    rs::setAssetRoot(ROWSHIFT_ASSET_DIR);
    rs::web::StbPictures pictures;
    const rs::web::RgbaPicture& ball = pictures.picture("Ball_1.png");
    ASSERT_FALSE(ball.placeholder);
    // Four bytes a pixel: red, green, blue and alpha.
    EXPECT_EQ(ball.rgba.size(), static_cast<std::size_t>(ball.width * ball.height * 4));
    const rs::Size size = pictures.imageSize("Ball_1.png");
    // An independent reader of the same files, to check the sizes against.
    rs::PngHeaderImageInfo headers(ROWSHIFT_ASSET_DIR);
    EXPECT_EQ(size.width, headers.imageSize("Ball_1.png").width);
    EXPECT_EQ(size.height, headers.imageSize("Ball_1.png").height);
    // The repeat must come from the cache, so the decode count stays at 1.
    pictures.picture("Ball_1.png");
    EXPECT_EQ(pictures.decodeCount(), 1);
    // A size is read from the header: a picture only sized, never drawn, is not decoded.
    EXPECT_EQ(pictures.imageSize("Ball_3.png"), headers.imageSize("Ball_3.png"));
    EXPECT_EQ(pictures.decodeCount(), 1);

    // Not there (its download failed, already reported by the page): no second line.
    EXPECT_TRUE(pictures.picture("Missing.png").placeholder);
    EXPECT_EQ(log.count("Missing.png"), 1);  // the debug line only
    EXPECT_EQ(log.lines().back().level, rs::LogLevel::Debug);
    // There but not a picture: one error.
    EXPECT_TRUE(pictures.picture("snow_fall.plist").placeholder);
    // Asking again must not log again: the failure is remembered.
    pictures.picture("snow_fall.plist");
    EXPECT_EQ(log.count("snow_fall.plist"), 1);
    EXPECT_EQ(pictures.imageSize("snow_fall.plist").width, rs::kPlaceholderImageSize.width);

    // Pictures can also come from bytes in memory under a name of their own; bytes that do not
    // decode are refused with false.
    std::vector<std::uint8_t> png;
    std::string why;
    ASSERT_TRUE(rs::readAsset("Ball_2.png", rs::AssetKind::Picture, png, why)) << why;
    EXPECT_TRUE(pictures.addImageData("inside.png", png));
    EXPECT_FALSE(pictures.addImageData("bad.png", {1, 2, 3}));
    EXPECT_FALSE(pictures.picture("inside.png").placeholder);
}

// The page fetches most pictures after the game has started: one still coming is laid out at the
// size the page gave and draws as nothing (not the checkerboard of a failed one, and nothing
// remembered of it), until its file is there.
TEST(StbPictures, APictureStillComingIsSizedAndShowsOnceItArrives) {
    rs::testing::LogCapture log;
    rs::testing::TempDir dir;
    // An empty directory, so neither picture is there yet.
    rs::setAssetRoot(dir.path());
    rs::web::StbPictures pictures;
    pictures.expect("Ball_2.png", rs::Size{96, 96});
    pictures.expect("Gone.png", rs::Size{10, 20});
    EXPECT_EQ(pictures.imageSize("Ball_2.png"), (rs::Size{96, 96}));
    for (int frame = 0; frame < 2; ++frame) {
        const rs::web::RgbaPicture& coming = pictures.picture("Ball_2.png");
        EXPECT_TRUE(coming.placeholder);
        EXPECT_NE(coming.serial, pictures.placeholder().serial);
        EXPECT_EQ(coming.rgba, std::vector<std::uint8_t>(4, 0)) << "nothing drawn";
    }
    EXPECT_EQ(pictures.decodeCount(), 0);

    std::vector<std::uint8_t> png;
    std::string why;
    // The root goes to the real assets just to read the bytes, then back to the temporary
    // directory, where the file must be in place before arrived() is called.
    rs::setAssetRoot(ROWSHIFT_ASSET_DIR);
    ASSERT_TRUE(rs::readAsset("Ball_2.png", rs::AssetKind::Picture, png, why)) << why;
    rs::setAssetRoot(dir.path());
    rs::testing::writeFile(dir.file("Ball_2.png"), std::string(png.begin(), png.end()));
    pictures.arrived("Ball_2.png");
    const rs::web::RgbaPicture& ball = pictures.picture("Ball_2.png");
    EXPECT_FALSE(ball.placeholder);
    EXPECT_EQ(ball.width, 96);
    EXPECT_EQ(pictures.imageSize("Ball_2.png"), (rs::Size{96, 96}));

    // One that failed to come (the page has said so): the checkerboard, with no line of ours.
    pictures.arrived("Gone.png");
    // An equal serial means it is the shared placeholder itself.
    EXPECT_EQ(pictures.picture("Gone.png").serial, pictures.placeholder().serial);
    EXPECT_EQ(log.count("Gone.png"), 1);  // the debug line only
    EXPECT_EQ(log.lines().back().level, rs::LogLevel::Debug);
}

TEST(StbFonts, MeasuresAndDrawsTheGameFont) {
    rs::testing::LogCapture log;
    rs::setAssetRoot(ROWSHIFT_ASSET_DIR);
    rs::web::StbFonts fonts;
    const std::string font = "Perfectly Together.otf";
    const rs::Size one = fonts.textSize(font, 40, "8");
    const rs::Size three = fonts.textSize(font, 40, "888");
    EXPECT_GT(one.width, 5.0f);
    // Width is the sum of advances and kernings, so three equal digits measure about three times
    // one; the 2 pixels allow for rounding and kerning.
    EXPECT_NEAR(three.width, 3 * one.width, 2.0f);
    EXPECT_EQ(one.height, three.height);
    EXPECT_GT(one.height, 30.0f);
    EXPECT_LT(one.height, 80.0f);
    // A fractional size scales the whole-pixel measure.
    EXPECT_NEAR(fonts.textSize(font, 20.4f, "888").width, three.width * 0.5f * 20.4f / 20.0f, 2.0f);

    rs::RgbaImage text;
    ASSERT_TRUE(fonts.rasterise(font, 40, "BEST", text));
    const rs::Size best = fonts.textSize(font, 40, "BEST");
    // The picture must be exactly as big as the measured size, or labels would be laid out
    // differently from what is drawn.
    EXPECT_EQ(text.width, static_cast<int>(best.width));
    EXPECT_EQ(text.height, static_cast<int>(best.height));
    int inked = 0;
    // Steps through the pixels four bytes at a time. Colour is 255 even where nothing is inked, as
    // only alpha carries the shape; more than one pixel in twenty must be over half covered.
    for (std::size_t i = 0; i < text.pixels.size(); i += 4) {
        EXPECT_EQ(text.pixels[i], 255);
        if (text.pixels[i + 3] > 128) ++inked;
    }
    EXPECT_GT(inked, text.width * text.height / 20);
    // Empty text is refused quietly: it is no font error, so the log stays empty.
    EXPECT_FALSE(fonts.rasterise(font, 40, "", text));
    EXPECT_TRUE(log.lines().empty());

    EXPECT_FALSE(fonts.rasterise("Missing.otf", 40, "x", text));
    // Measuring after the failed drawing must not add a second line for the same font.
    fonts.textSize("Missing.otf", 40, "x");
    EXPECT_TRUE(fonts.fontMissing("Missing.otf"));
    EXPECT_EQ(log.count("Missing.otf"), 1);  // not there: the page has said so already
    EXPECT_EQ(log.lines().back().level, rs::LogLevel::Debug);
    // There but not a font: one error.
    EXPECT_FALSE(fonts.rasterise("snow_fall.plist", 40, "x", text));
    fonts.textSize("snow_fall.plist", 40, "x");
    EXPECT_EQ(log.count("snow_fall.plist"), 1);
    EXPECT_EQ(log.lines().back().level, rs::LogLevel::Error);
}

// The page's readers of pictures and fonts go through the engine's size limits: a file past
// its kind's is one error naming it, and the placeholder, without being read.
TEST(PageAssets, AFilePastItsKindsLimitIsOneErrorAndThePlaceholder) {
    rs::testing::TempDir dir;
    for (const auto& [name, kind] : {std::pair{"huge.png", rs::AssetKind::Picture},
                                     std::pair{"huge.otf", rs::AssetKind::Font}}) {
        rs::testing::writeFile(dir.file(name), "");
        // One byte past the limit, the smallest size that must be refused. resize_file needs an
        // existing file, hence the empty one written first.
        std::filesystem::resize_file(dir.file(name), rs::assetSizeLimit(kind) + 1);
    }
    rs::setAssetRoot(dir.path());
    rs::testing::LogCapture log;
    rs::web::StbPictures pictures;
    EXPECT_TRUE(pictures.picture("huge.png").placeholder);
    EXPECT_EQ(pictures.imageSize("huge.png").width, rs::kPlaceholderImageSize.width);
    rs::web::StbFonts fonts;
    rs::RgbaImage text;
    EXPECT_FALSE(fonts.rasterise("huge.otf", 40, "x", text));
    EXPECT_TRUE(fonts.fontMissing("huge.otf"));
    // One line a file, although the picture was asked for twice, once drawn and once sized.
    ASSERT_EQ(log.lines().size(), 2u);
    for (const char* name : {"huge.png", "huge.otf"}) {
        EXPECT_EQ(log.count(name), 1) << name;
    }
    EXPECT_EQ(log.count("bytes, past the limit of"), 2);
    // The asset root outlives this test, so it is pointed back at the real assets.
    rs::setAssetRoot(ROWSHIFT_ASSET_DIR);
}

TEST(Utf8, DecodesAndReplacesBrokenSequences) {
    // One, two and three byte sequences: C3 A9 gives (3 << 6) | 0x29 = U+00E9, and E2 82 AC gives
    // U+20AC.
    EXPECT_EQ(rs::web::decodeUtf8("A\xC3\xA9\xE2\x82\xAC"),
              (std::vector<char32_t>{U'A', U'\u00E9', U'\u20AC'}));
    // A lead byte whose continuation is cut off by the end of the text gives one replacement
    // character.
    EXPECT_EQ(rs::web::decodeUtf8("\xC3"), (std::vector<char32_t>{0xFFFD}));
    // FF can start no sequence, so it alone is replaced and decoding resumes at the next byte. The
    // literal is split because "\xFFa" would take the a as another hex digit.
    EXPECT_EQ(rs::web::decodeUtf8("\xFF"
                                  "a"),
              (std::vector<char32_t>{0xFFFD, U'a'}));
}

}  // namespace
