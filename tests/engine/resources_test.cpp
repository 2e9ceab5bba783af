/*
 * Exercises the engine's asset lookup, picture sizes, font estimates, settings, audio record and
 * logging through their public functions, with no real device behind them. The AssetDirTest tests
 * write small made-up files into a temporary folder, point a reader or the asset root at it, and
 * compare the answers with what was written. The asset root, the shape class, the log sink and
 * level, and the Director are shared by the whole process. A test that changes the root or the log
 * puts the earlier value back at its end, and one that sets the class leaves it empty, so order
 * between tests does not matter.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/application.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/settings.h"
#include "engine/whole_file.h"
#include "tests/support/harness.h"

namespace rs {
namespace {

// Gives 29 bytes: the 8-byte PNG signature, the chunk length 13, the tag IHDR, both sides, and
// five filler bytes. No pixels follow, so the result serves readers of the size but is not a
// picture that could be drawn.
std::vector<std::uint8_t> pngHeader(std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A,
                                   0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    // PNG stores numbers with the high byte first, so the shift runs from 24 down to 0 and the
    // cast keeps the low byte each time. A width of 1536 (0x600) becomes 00 00 06 00.
    for (std::uint32_t v : {w, h}) {
        for (int shift = 24; shift >= 0; shift -= 8)
            b.push_back(static_cast<std::uint8_t>(v >> shift));
    }
    for (int i = 0; i < 5; ++i) b.push_back(0);  // depth, colour type, ... (not read)
    return b;
}

// Gives a test its own folder on disk and removes it afterwards. It leaves the asset root alone: a
// test that needs the root sets it to this folder itself.
class AssetDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name in the path keeps tests of this fixture apart, so a file left by one
        // cannot be found by another.
        dir = std::filesystem::path(::testing::TempDir()) /
              ("rs_assets_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    // The framework calls this after a failed ASSERT too, so folders, FIFOs and large sparse files
    // do not pile up in the temporary folder.
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Replaces a file that is already there, and makes an empty one from an empty vector. The name
    // may hold a subfolder such as 9x16/ball.png, but that folder must be created first, since a
    // stream makes no directories.
    void write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(dir / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path dir;
};

// The sides differ, so a swap of width and height would show, and 1536 does not fit in one byte,
// so a wrong byte order would show as well. The log must stay empty: a good picture is read
// without a word.
TEST_F(AssetDirTest, PictureSizesComeFromThePngHeader) {
    write("ball.png", pngHeader(96, 128));
    write("wide.png", pngHeader(1536, 2));
    testing::LogCapture log;
    PngHeaderImageInfo images(dir.string());
    EXPECT_EQ(images.imageSize("ball.png"), (Size{96.0f, 128.0f}));
    EXPECT_EQ(images.imageSize("wide.png"), (Size{1536.0f, 2.0f}));
    EXPECT_TRUE(log.lines().empty());
}

// Covers a file that is absent, one with a wrong signature, one cut short, and one whole header
// with an impossible size. They share one outcome, so callers can lay out a scene without checking
// for failure.
TEST_F(AssetDirTest, MissingOrBrokenPicturesGiveThePlaceholderAndOneErrorEach) {
    auto broken = pngHeader(10, 10);
    // Byte 1 is the P of the signature. The sizes behind it are still good, so only a check of the
    // signature can refuse this file.
    broken[1] = 'X';
    write("broken.png", broken);
    auto truncated = pngHeader(10, 10);
    // Twenty bytes end right after the width (16 bytes before it and 4 of its own), so the height
    // is missing.
    truncated.resize(20);
    write("short.png", truncated);
    // The header is well formed here, but a side of zero counts as broken too.
    auto zero = pngHeader(0, 10);
    write("zero.png", zero);
    testing::LogCapture log;
    PngHeaderImageInfo images(dir.string());
    for (const char* name : {"absent.png", "broken.png", "short.png", "zero.png"}) {
        SCOPED_TRACE(name);
        // Cleared for each name, so that the single line expected below belongs to this name
        // alone.
        log.clear();
        EXPECT_EQ(images.imageSize(name), kPlaceholderImageSize);
        // The second request must give the same placeholder without a second log line. A sprite
        // that asks again in later frames would otherwise fill the log.
        EXPECT_EQ(images.imageSize(name), kPlaceholderImageSize);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
        EXPECT_NE(log.lines()[0].message.find(name), std::string::npos);
    }
}

// Bytes handed in under a key answer for that key just as a file would for its name. The root is
// not needed for it, and bytes that are no PNG are refused with false.
TEST(ImageDataTest, AddImageDataAcceptsOnlyPngBytes) {
    PngHeaderImageInfo images("");
    EXPECT_TRUE(images.addImageData("inline-key", pngHeader(7, 9)));
    EXPECT_EQ(images.imageSize("inline-key"), (Size{7.0f, 9.0f}));
    EXPECT_FALSE(images.addImageData("junk", {1, 2, 3}));
    PixelSize out;
    // No data at all must be refused by its length, before the null pointer is read.
    EXPECT_FALSE(pngSize(nullptr, 0, out));
}

TEST_F(AssetDirTest, AssetsAreReadByNameUnderTheRoot) {
    write("data.txt", {'h', 'i'});
    // The root belongs to the whole process, so the earlier one is kept here and set back on the
    // last line of the test.
    const std::string previous = assetRoot();
    setAssetRoot(dir.string());
    std::vector<std::uint8_t> bytes;
    std::string why;
    EXPECT_TRUE(readAsset("data.txt", AssetKind::Particles, bytes, why));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{'h', 'i'}));
    EXPECT_FALSE(readAsset("nothing.txt", AssetKind::Particles, bytes, why));
    // For a file that cannot be opened, the reason is the system's own error text.
    EXPECT_EQ(why, "No such file or directory");
    // Only a regular file is an asset: a folder or a FIFO in its place must neither throw nor
    // block the frame.
    std::filesystem::create_directory(dir / "folder.png");
    EXPECT_FALSE(readAsset("folder.png", AssetKind::Picture, bytes, why));
    EXPECT_EQ(why, "not a file");
    // Opening a FIFO for reading normally waits for a writer, and none exists here. A reader that
    // opened it without regard to its type would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((dir / "fifo.png").c_str(), 0600), 0);
    EXPECT_FALSE(readAsset("fifo.png", AssetKind::Picture, bytes, why));
    EXPECT_EQ(why, "not a file");
    // Nor when only its header is read, for its size.
    PixelSize size;
    EXPECT_FALSE(pngFileSize((dir / "fifo.png").string(), size));
    testing::LogCapture log;
    // The same FIFO reached through the picture sizes: it ends as a placeholder and one logged
    // line, like a broken picture.
    EXPECT_EQ(PngHeaderImageInfo(dir.string()).imageSize("fifo.png"), kPlaceholderImageSize);
    EXPECT_EQ(log.count("fifo.png"), 1);
    // Far longer than the two bytes above, so a reader that stopped after a first short piece
    // would be caught by the size.
    const std::string big(100000, 'x');
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before readAsset looks for them.
    std::ofstream(dir / "big.bin", std::ios::binary) << big;
    ASSERT_TRUE(readAsset("big.bin", AssetKind::Sound, bytes, why));
    EXPECT_EQ(bytes.size(), big.size());
    EXPECT_EQ(assetPath("x.png"), (dir / "x.png").string());
    setAssetRoot(previous);
}

// Each kind is read up to its own limit and refused one byte past it, from the file's size:
// the files are sparse, so a file of any size costs nothing to make, and nothing of a refused
// one is read.
TEST_F(AssetDirTest, EachKindIsReadUpToItsLimitAndRefusedPastItBeforeAnythingIsRead) {
    // One row per kind of asset. The last field is the end of the refusal message, which names the
    // kind for whoever reads the log.
    struct Case {
        AssetKind kind;
        const char* file;
        const char* says;
    };
    const Case cases[] = {
        {AssetKind::Picture, "Ball_1.png", "for a picture"},
        {AssetKind::Font, "Perfectly Together.otf", "for a font"},
        {AssetKind::Particles, "snow_fall.plist", "for a particle description"},
        {AssetKind::Sound, "Button.mp3", "for a sound"},
        {AssetKind::Music, "BG.mp3", "for a music file"},
    };
    const std::string previous = assetRoot();
    setAssetRoot(dir.string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::uint64_t limit = assetSizeLimit(c.kind);
        // The game's own file of the kind is far inside it.
        EXPECT_LT(std::filesystem::file_size(std::string(ROWSHIFT_ASSET_DIR "/") + c.file) * 8,
                  limit);
        const std::filesystem::path path = dir / c.file;
        // resize_file works on an existing file only, so an empty one is made first.
        write(c.file, {});
        // Starts with bytes in it, so that the check for empty below proves that a refusal clears
        // the caller's buffer and leaves no old content to be taken for the file's.
        std::vector<std::uint8_t> bytes{1, 2, 3};
        std::string why;
        // (Under 2 GiB: the WebAssembly build cannot make a larger file.)
        for (const std::uint64_t size : {limit + 1, limit * 16}) {
            // Growing a file this way fills it with zeros that take up no real space on file
            // systems with sparse files.
            std::filesystem::resize_file(path, size);
            EXPECT_FALSE(readAsset(c.file, c.kind, bytes, why));
            // The message holds the actual size and then the limit. With a limit of 1000, a file
            // of 1001 bytes would give "1001 bytes, past the limit of 1000" and the words for its
            // kind.
            EXPECT_EQ(why, std::to_string(size) + " bytes, past the limit of " +
                               std::to_string(limit) + " " + c.says);
            EXPECT_TRUE(bytes.empty());
            std::filesystem::resize_file(path, 0);
        }
        // The limit itself is still allowed: a file of exactly that many bytes is read whole.
        std::filesystem::resize_file(path, limit);
        ASSERT_TRUE(readAsset(c.file, c.kind, bytes, why)) << why;
        EXPECT_EQ(bytes.size(), limit);
        bytes = {};
        std::filesystem::remove(path);
    }
    setAssetRoot(previous);
}

// Many of the system's own files tell no size: such a file is read on to its end, as text and
// as bytes alike, and still never past the bytes allowed.
TEST(WholeFileTest, AFileThatTellsNoSizeIsReadToItsEndAndNoFurther) {
    // The kernel makes this file up as it is read and reports its size as 0, though it holds the
    // command line of the test program.
    const std::string path = "/proc/self/cmdline";
    std::ifstream in(path, std::ios::binary);
    // A plain stream read to its end gives the content that both forms of readWholeFile are
    // compared with.
    const std::string whole{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // With more than one byte, the smaller allowance used below is still above zero, so it tests
    // running over the limit and not an allowance of nothing.
    ASSERT_GT(whole.size(), 1u);
    // The allowance equals the real length, so this also shows that the last allowed byte is
    // accepted.
    const FileText text = readWholeFile(path, whole.size());
    EXPECT_EQ(text.outcome, FileText::Outcome::Read) << text.reason;
    EXPECT_EQ(text.toldSize, 0u);
    EXPECT_EQ(text.text, whole);
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(readWholeFile(path, whole.size(), bytes).outcome, FileRead::Outcome::Read);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), whole);

    // The told size of 0 fits in any allowance, so the excess can be noticed only while reading.
    // That is why the reason is a plain "too large" with no byte count.
    const FileText over = readWholeFile(path, whole.size() - 1);
    EXPECT_EQ(over.outcome, FileText::Outcome::TooLarge);
    EXPECT_EQ(over.reason, "too large");
    EXPECT_TRUE(over.text.empty());
    // The vector still holds the whole content from the read above, and a refusal must empty it.
    const FileRead overBytes = readWholeFile(path, whole.size() - 1, bytes);
    EXPECT_EQ(overBytes.outcome, FileRead::Outcome::TooLarge);
    EXPECT_EQ(overBytes.toldSize, 0u);
    EXPECT_TRUE(bytes.empty());
}

// The class is the one whose width to height ratio is nearest, and a size with a zero side has no
// ratio and gets the empty class.
TEST(ShapeClassTest, TheNearestAspectRatioPicksTheClass) {
    struct Case {
        Size visible;
        std::string_view expected;
    };
    // Nearness is measured by dividing. For 512 x 1024 the ratio is 0.5: against 9:20 (0.45) it is
    // off by a factor of 1.11, against 9:16 (0.5625) by 1.125, so 9x20 wins. For 683 x 1024 the
    // factors are 1.12 to 3:4 and 1.19 to 9:16, so 3x4 wins.
    const Case cases[] = {
        {{768, 1024}, "3x4"},    // 1536 x 2048, a tablet
        {{576, 1024}, "9x16"},   // 1080 x 1920
        {{461, 1024}, "9x20"},   // 1080 x 2400
        {{473, 1024}, "9x20"},   // 9:19.5
        {{512, 1024}, "9x20"},   // 9:18 is nearer 9:20 than 9:16 by ratio
        {{640, 1024}, "9x16"},   // 10:16
        {{683, 1024}, "3x4"},    // 2:3
        {{1366, 1024}, "3x4"},   // landscape: the widest class
        {{1080, 1920}, "9x16"},  // the surface itself, before the design resolution
        {{0, 1024}, ""},        {{576, 0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.visible.width) + "x" +
                     ::testing::PrintToString(c.visible.height));
        EXPECT_EQ(shapeClassFor(c.visible), c.expected);
    }
}

// A class variant lies in a folder named after the class, under the same file name. The resolver
// gives back a path relative to the root, and falls back to the plain name even when no such file
// exists, so the error comes from the reader.
TEST_F(AssetDirTest, TheResolverPrefersTheClassVariantAndFallsBackToTheBase) {
    write("ball.png", pngHeader(96, 96));
    write("line.png", pngHeader(48, 520));
    write("music.mp3", {'b', 'a', 's', 'e'});
    // A folder that bears a picture's name, to show that mere existence is not enough for a
    // variant. The call also creates 9x16 itself, which the two writes after it need.
    std::filesystem::create_directories(dir / "9x16" / "folder.png");
    // The variant has another height than the base (72, not 96), so the size read later tells
    // which of the two files was opened.
    write("9x16/ball.png", pngHeader(96, 72));
    write("9x16/music.mp3", {'n', 'a', 'r', 'r', 'o', 'w'});
    write("folder.png", pngHeader(10, 10));
    const std::string previous = assetRoot();
    setAssetRoot(dir.string());
    struct Case {
        std::string_view shape;
        std::string_view name;
        std::string expected;
    };
    const Case cases[] = {
        {"9x16", "ball.png", "9x16/ball.png"},
        {"9x16", "line.png", "line.png"},      // no variant: the base
        {"9x16", "folder.png", "folder.png"},  // only a regular file is a variant
        {"9x16", "missing.png", "missing.png"},
        {"9x20", "ball.png", "ball.png"},  // a class with no folder at all
        {"", "ball.png", "ball.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shape) + " " + std::string(c.name));
        setShapeClass(c.shape);
        EXPECT_EQ(resolveAsset(dir.string(), c.name), c.expected);
        // assetPath makes the same choice as the resolver and puts the root in front.
        EXPECT_EQ(assetPath(c.name), (dir / c.expected).string());
    }

    // A picture's file is chosen before it is read: the readers of pictures take it as it is.
    setShapeClass("9x16");
    // With false as the last argument the name comes back unchanged, although a variant exists for
    // this class.
    EXPECT_EQ(resolveAsset(dir.string(), "ball.png", false), "ball.png");
    PngHeaderImageInfo images(dir.string());
    // The image sizes do not resolve names: with the class at 9x16, "ball.png" still gives the
    // base's 96 x 96. A caller that wants the variant must pass its path.
    EXPECT_EQ(images.imageSize("9x16/ball.png"), (Size{96, 72}));
    EXPECT_EQ(images.imageSize("ball.png"), (Size{96, 96}));
    EXPECT_EQ(images.imageSize("line.png"), (Size{48, 520}));
    // Whole files by name go through the resolver.
    std::vector<std::uint8_t> bytes;
    std::string why;
    ASSERT_TRUE(readAsset("music.mp3", AssetKind::Music, bytes, why));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "narrow");
    // There is no 9x20 folder here, so the same name now reads the base file.
    setShapeClass("9x20");
    ASSERT_TRUE(readAsset("music.mp3", AssetKind::Music, bytes, why));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "base");
    setShapeClass("");
    setAssetRoot(previous);
}

// Answers are remembered per root and name. Setting the root, changing the class or calling
// assetFilesChanged drops them, and nothing else in this test does.
TEST_F(AssetDirTest, TheResolverAsksTheFolderOnceUntilTheRootOrTheClassIsSetAgain) {
    std::filesystem::create_directories(dir / "9x16");
    write("ball.png", pngHeader(96, 96));
    write("cup.png", pngHeader(96, 96));
    write("9x16/ball.png", pngHeader(96, 72));
    const std::string previous = assetRoot();
    const std::string root = dir.string();
    setAssetRoot(root);
    setShapeClass("9x16");
    // Both kinds of answer are asked for once here, so that a found variant and a missing one are
    // both remembered.
    EXPECT_EQ(resolveAsset(root, "ball.png"), "9x16/ball.png");
    EXPECT_EQ(resolveAsset(root, "cup.png"), "cup.png");

    // The folder changes under the game: the answers it gave stand (a new game asks again for
    // every picture, and the file system is not asked again)...
    std::filesystem::remove(dir / "9x16" / "ball.png");
    // Now the folder contradicts both remembered answers: the ball has lost its variant and the
    // cup has gained one.
    write("9x16/cup.png", pngHeader(96, 72));
    EXPECT_EQ(resolveAsset(root, "ball.png"), "9x16/ball.png");
    EXPECT_EQ(resolveAsset(root, "cup.png"), "cup.png");
    // ...the same class set again changes nothing...
    setShapeClass("9x16");
    EXPECT_EQ(resolveAsset(root, "cup.png"), "cup.png");
    // ...until the root is set again, even to the same folder,
    setAssetRoot(root);
    // After the root is set, both answers turn over and match the folder as it is now.
    EXPECT_EQ(resolveAsset(root, "ball.png"), "ball.png");
    EXPECT_EQ(resolveAsset(root, "cup.png"), "9x16/cup.png");
    // or another class comes in between.
    write("9x16/ball.png", pngHeader(96, 72));
    // The detour through 9x20 is what drops the answers, since setting 9x16 twice in a row does
    // not.
    setShapeClass("9x20");
    EXPECT_EQ(resolveAsset(root, "ball.png"), "ball.png");
    setShapeClass("9x16");
    EXPECT_EQ(resolveAsset(root, "ball.png"), "9x16/ball.png");

    // A file that came under the root later (the page fetches pictures as the game runs) is
    // found once the game hears of it.
    write("9x16/cup.png", pngHeader(96, 72));
    // The cup has not been asked for since the class was last set, so with its variant gone the
    // base becomes the remembered answer. The file written next then has to stay unseen until the
    // call below.
    std::filesystem::remove(dir / "9x16" / "cup.png");
    EXPECT_EQ(resolveAsset(root, "cup.png"), "cup.png");
    write("9x16/cup.png", pngHeader(96, 72));
    EXPECT_EQ(resolveAsset(root, "cup.png"), "cup.png");
    // Whoever adds files under the root while the game runs must call this afterwards, or a name
    // already asked for keeps its old answer.
    assetFilesChanged();
    EXPECT_EQ(resolveAsset(root, "cup.png"), "9x16/cup.png");

    // Another folder's answers are its own.
    const std::filesystem::path other = dir / "other";
    std::filesystem::create_directories(other / "9x16");
    // The ball has a variant under the first root but not in this folder, so an answer remembered
    // by name alone would be wrong here.
    EXPECT_EQ(resolveAsset(other.string(), "ball.png"), "ball.png");
    setShapeClass("");
    setAssetRoot(previous);
}

// Decides by the ratio of the two scales, without regard to sign or overall size. A variant is
// drawn for a screen narrower than the 3:4 base, so it suits a picture that is squeezed sideways
// by about as much as the class is.
TEST(ShapeClassTest, OnlyAScaleNearerTheClassSqueezeThanUniformWantsTheVariant) {
    struct Case {
        std::string_view shape;
        float scaleX;
        float scaleY;
        bool expected;
    };
    // The squeeze of 9x16 is 0.5625 / 0.75 = 0.75, and of 9x20 it is 0.45 / 0.75 = 0.6. The border
    // to uniform is the root of that, about 0.866 for 9x16: 0.86 is below it and wants the
    // variant, 0.87 does not. The pressed row gives 0.675 / 0.9 = 0.75, the same as unpressed.
    const Case cases[] = {
        {"9x16", 0.75f, 1.0f, true},   // the game's (Scale_X, Scale_Y)
        {"9x16", 0.675f, 0.9f, true},  // pressed: both sides by 0.9
        {"9x16", -0.75f, 1.0f, true},  // mirrored, as squeezed
        {"9x16", 0.86f, 1.0f, true},   // the middle, as ratios, is 0.866
        {"9x16", 0.87f, 1.0f, false},
        {"9x16", 1.0f, 1.0f, false},   // unscaled: the result panel's buttons
        {"9x16", 0.9f, 0.9f, false},   // uniform
        {"9x16", 1.0f, 0.75f, false},  // squeezed the other way
        {"9x20", 0.6f, 1.0f, true},
        {"9x20", 0.615f, 1.0f, true},  // a 9:19.5 phone in the 9:20 class
        {"9x20", 1.2f, 1.2f, false},
        {"3x4", 0.75f, 1.0f, false},  // the base's own shape: no squeeze to undo
        {"", 0.6f, 1.0f, false},
        {"9x16", 0.0f, 1.0f, false},  // shows nothing
        {"9x16", 0.75f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shape) + " " + ::testing::PrintToString(c.scaleX) + " x " +
                     ::testing::PrintToString(c.scaleY));
        setShapeClass(c.shape);
        EXPECT_EQ(drawnWithClassSqueeze(c.scaleX, c.scaleY), c.expected);
    }
    setShapeClass("");
}

// A PictureChoice keeps the name it was given and the file picked for it. rescale returns true
// only when the file changes, which tells the owner that another picture has to be loaded.
TEST_F(AssetDirTest, APictureChoiceFollowsItsScaleAndKeepsItThroughNothing) {
    write("ball.png", pngHeader(96, 96));
    write("line.png", pngHeader(48, 520));
    std::filesystem::create_directories(dir / "9x16");
    write("9x16/ball.png", pngHeader(128, 96));
    const std::string previous = assetRoot();
    setAssetRoot(dir.string());
    setShapeClass("9x16");

    PictureChoice ball;
    // At an equal scale on both sides the base is chosen, though the class has a variant for this
    // name.
    ball.choose("ball.png", 1, 1);
    EXPECT_EQ(ball.file(), "ball.png");
    EXPECT_TRUE(ball.rescale(0.75f, 1));
    EXPECT_EQ(ball.file(), "9x16/ball.png");
    EXPECT_EQ(ball.name(), "ball.png");
    // The ratio is still 0.75, so a button that shrinks under a finger does not swap its picture.
    EXPECT_FALSE(ball.rescale(0.675f, 0.9f));  // a press keeps it
    // A zero scale has no ratio to judge by, so the choice made before stands. Without this rule a
    // picture that pops up from nothing would flicker between two files.
    EXPECT_FALSE(ball.rescale(0, 0));          // so does growing from nothing
    EXPECT_EQ(ball.file(), "9x16/ball.png");
    // Twice the size but uniform, so the base comes back.
    EXPECT_TRUE(ball.rescale(2, 2));
    EXPECT_EQ(ball.file(), "ball.png");
    ball.choose("ball.png", 0, 1);  // a new name at a zero scale: the choice of before
    EXPECT_EQ(ball.file(), "ball.png");

    PictureChoice line;  // no variant: the base at every scale
    line.choose("line.png", 0.75f, 1);
    EXPECT_EQ(line.file(), "line.png");
    // The scale crosses the border in both directions here, but the file is the base either way,
    // so no change is reported.
    EXPECT_FALSE(line.rescale(1, 1));
    EXPECT_FALSE(line.rescale(0.75f, 1));
    EXPECT_EQ(line.file(), "line.png");

    setShapeClass("9x20");  // a class with no folder: the base
    PictureChoice other;
    other.choose("ball.png", 0.6f, 1);
    EXPECT_EQ(other.file(), "ball.png");
    setShapeClass("");
    setAssetRoot(previous);
}

// The class is taken from the view's frame size at the moment setView is called, and reset empties
// it again.
TEST(ShapeClassTest, TheDirectorFixesTheClassOnceFromTheViewItIsGiven) {
    Director& d = Director::get();
    // The Director is a single shared object, so the test starts from a reset one instead of
    // whatever an earlier test left.
    d.reset(Backends{});
    EXPECT_EQ(shapeClass(), "");
    auto view = std::make_unique<View>("test", 1080, 2400);
    // setView takes over the view, so a plain pointer is kept for resizing it later. It must not
    // be used once another view is set.
    View* v = view.get();
    d.setView(std::move(view));
    // 1080 / 2400 is 0.45, exactly 9:20.
    EXPECT_EQ(shapeClass(), "9x20");
    // The design resolution and a later resize leave it: pictures already loaded keep their
    // sizes.
    v->setDesignResolution(768, 1024, ResolutionPolicy::FixedHeight);
    // This frame and the design resolution above it are both 3:4, so a class that followed either
    // one would turn into 3x4 here.
    v->setFrameSize(Size{1536, 2048});
    EXPECT_EQ(shapeClass(), "9x20");
    // A new view is what sets the class anew, from its own size.
    d.setView(std::make_unique<View>("test", 1536, 2048));
    EXPECT_EQ(shapeClass(), "3x4");
    d.reset(Backends{});
    EXPECT_EQ(shapeClass(), "");
}

TEST(FontMetricsTest, ApproximateSizesCountCharactersAndLines) {
    ApproximateFontMetrics fonts;
    EXPECT_EQ(fonts.textSize("f.otf", 100.0f, "").width, 0.0f);
    EXPECT_FLOAT_EQ(fonts.textSize("f.otf", 100.0f, "").height, 120.0f);
    EXPECT_FLOAT_EQ(fonts.textSize("f.otf", 100.0f, "12:05").width, 5 * 55.0f);
    // The accented letters take two bytes each in UTF-8, so the text has five bytes but counts as
    // three characters.
    EXPECT_FLOAT_EQ(fonts.textSize("f.otf", 10.0f, "\xc3\xa9t\xc3\xa9").width, 3 * 5.5f);
    // The width is that of the longest line, three characters and not the five of both, and the
    // line break adds none. Two lines of 12 make the height of 24.
    const Size two = fonts.textSize("f.otf", 10.0f, "abc\nab");
    EXPECT_FLOAT_EQ(two.width, 3 * 5.5f);
    EXPECT_FLOAT_EQ(two.height, 24.0f);
}

// getInt sees a new value at once, while flushed shows what would survive if the program ended
// now. Tests use the difference to prove that the game really saved something.
TEST(MemorySettingsTest, FlushedHoldsTheValuesAsOfTheLastFlush) {
    MemorySettings s;
    EXPECT_EQ(s.getInt("LEVEL_HSCORE_KEY"), 0);
    EXPECT_EQ(s.getInt("LEVEL_HSCORE_KEY", 42), 42);
    s.setInt("LEVEL_HSCORE_KEY", 12);
    EXPECT_TRUE(s.has("LEVEL_HSCORE_KEY"));
    EXPECT_TRUE(s.dirty());
    EXPECT_TRUE(s.flushed().empty());
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(s.flushed().at("LEVEL_HSCORE_KEY"), 12);
    // The change after the flush must not reach the flushed copy: 9 is current, 12 is still the
    // saved value.
    s.setInt("LEVEL_HSCORE_KEY", 9);
    EXPECT_EQ(s.getInt("LEVEL_HSCORE_KEY"), 9);
    EXPECT_EQ(s.flushed().at("LEVEL_HSCORE_KEY"), 12);
    EXPECT_EQ(s.flushCount(), 1);
    // seed places a value in the flushed copy directly and does not count as a flush, so a test
    // can prepare old data and still count the game's own saves from zero.
    s.seed("LOOP_HS_KEY", 1);
    EXPECT_EQ(s.flushed().at("LOOP_HS_KEY"), 1);
    EXPECT_EQ(s.flushCount(), 1);
}

// The harness puts its start values in as if they were saved in an earlier run: readable, not
// dirty, and with no flush counted.
TEST(HarnessSettingsTest, StartValuesAreAlreadyFlushed) {
    testing::HarnessOptions o;
    o.settings = {{"LEVEL_HSCORE_KEY", 30}};
    testing::Harness h(o);
    EXPECT_EQ(h.director().settings().getInt("LEVEL_HSCORE_KEY"), 30);
    EXPECT_EQ(h.settings().flushed().at("LEVEL_HSCORE_KEY"), 30);
    EXPECT_FALSE(h.settings().dirty());
    EXPECT_EQ(h.settings().flushCount(), 0);
    // This is 1/60 as a float, compared exactly because frame-counting tests depend on the precise
    // step.
    EXPECT_EQ(h.director().animationInterval(), 0.016666668f);
    EXPECT_EQ(h.director().view()->title(), "Rowshift");
}

// A long desktop session must not grow the record without end, nor lose what is still untaken.
TEST(RecordingAudioTest, ALongSessionKeepsABoundedRecord) {
    RecordingAudio audio;
    // More than twice the number kept, so old records have to be dropped along the way.
    const std::size_t total = RecordingAudio::kKeptRecords * 2 + 5;
    std::size_t taken = 0;
    for (std::size_t i = 0; i < total; ++i) {
        audio.playEffect(i % 2 ? "Button.mp3" : "Pimple Burst.mp3", false, 1.0f, 0.0f, 1.0f);
        // Takes the new effects in batches, as a running game would. Their sum must reach the
        // total, so dropping old records may not lose an effect that was not yet taken.
        if (i % 1000 == 999) taken += audio.takeNewEffects().size();
    }
    const std::vector<std::string> last = audio.takeNewEffects();
    taken += last.size();
    EXPECT_EQ(taken, total);
    // The total is odd, so the last index is even and picks this name.
    EXPECT_EQ(last.back(), "Pimple Burst.mp3");
    EXPECT_LE(audio.effects().size(), RecordingAudio::kKeptRecords);
    EXPECT_LE(audio.calls().size(), RecordingAudio::kKeptRecords);
}

// Follows the state that a real player would be in, though nothing is heard.
TEST(RecordingAudioTest, KeepsTheMusicStateAndEveryEffect) {
    RecordingAudio audio;
    EXPECT_EQ(audio.musicState(), MusicState::Stopped);
    // Pausing while stopped leaves the state alone, but the call is still recorded, as the first
    // entry of the list below shows.
    audio.pauseMusic();
    EXPECT_EQ(audio.musicState(), MusicState::Stopped);
    audio.playMusic("BG.mp3", true);
    EXPECT_EQ(audio.musicState(), MusicState::Playing);
    EXPECT_EQ(audio.musicFile(), "BG.mp3");
    EXPECT_TRUE(audio.musicLoops());
    audio.pauseMusic();
    EXPECT_EQ(audio.musicState(), MusicState::Paused);
    audio.resumeMusic();
    EXPECT_EQ(audio.musicState(), MusicState::Playing);
    const int first = audio.playEffect("Button.mp3", false, 1.0f, 0.0f, 1.0f);
    const int second = audio.playEffect("Pimple Burst.mp3", false, 1.0f, 0.0f, 1.0f);
    // An id of zero would mean that nothing plays, so both ids must differ from it and from each
    // other.
    EXPECT_NE(first, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(audio.takeNewEffects(), (std::vector<std::string>{"Button.mp3", "Pimple Burst.mp3"}));
    // Taking empties the list of new effects only; the full record still holds both, as the size
    // check further down shows.
    EXPECT_TRUE(audio.takeNewEffects().empty());
    audio.pauseAllEffects();
    EXPECT_TRUE(audio.effectsPaused());
    audio.resumeAllEffects();
    EXPECT_FALSE(audio.effectsPaused());
    using C = RecordingAudio::Call;
    // The calls are kept in the order they were made. Asking for the state or taking the new
    // effects leaves no entry.
    EXPECT_EQ(audio.calls(),
              (std::vector<C>{C::PauseMusic, C::PlayMusic, C::PauseMusic, C::ResumeMusic,
                              C::PlayEffect, C::PlayEffect, C::PauseEffects, C::ResumeEffects}));
    EXPECT_EQ(audio.effects().size(), 2u);
    audio.clear();
    EXPECT_TRUE(audio.effects().empty());
}

// Counts the lines that reach a sink and ignores what they say, which is enough to see whether the
// level filter let them through.
class CountingSink : public LogSink {
public:
    void write(LogLevel, std::string_view, std::string_view) override { ++lines; }
    int lines = 0;
};

TEST(LogTest, LevelFilterAndCaptureRestoreTheSinkAndLevel) {
    CountingSink counting;
    // The earlier sink is kept so it can be put back: this one lives on the test's stack and must
    // not stay installed after the test returns.
    LogSink* original = setLogSink(&counting);
    const LogLevel originalLevel = logLevel();
    setLogLevel(LogLevel::Info);
    // Debug lies below Info, so this line is dropped before the sink sees it and the count comes
    // to 1, not 2.
    RS_LOGD("t", "dropped %d", 1);
    RS_LOGI("t", "kept");
    EXPECT_EQ(counting.lines, 1);
    {
        // The capture installs its own sink and lowers the level to Debug, and undoes both at the
        // end of this block. The scope therefore decides where lines go.
        testing::LogCapture capture;
        EXPECT_EQ(logLevel(), LogLevel::Debug);
        RS_LOGD("main", "value %d and %s", 7, "text");
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.lines()[0].tag, "main");
        // countExact compares the whole message, while count also accepts a part of it.
        EXPECT_EQ(capture.countExact("value 7 and text"), 1);
        EXPECT_EQ(capture.count("value"), 1);
    }
    EXPECT_EQ(logLevel(), LogLevel::Info);
    RS_LOGW("t", "back to counting");
    // One line before the capture and one after it. The captured line did not reach this sink, or
    // the count would be 3.
    EXPECT_EQ(counting.lines, 2);
    setLogSink(original);
    setLogLevel(originalLevel);

    LogLevel parsed = LogLevel::Debug;
    EXPECT_TRUE(parseLogLevel("error", parsed));
    EXPECT_EQ(parsed, LogLevel::Error);
    EXPECT_FALSE(parseLogLevel("loud", parsed));
    EXPECT_EQ(formatString("%s-%03d", "x", 5), "x-005");
    // A long result must come back whole, not cut at the size of some fixed buffer.
    EXPECT_EQ(formatString("%s", std::string(1000, 'y').c_str()).size(), 1000u);
}

}  // namespace
}  // namespace rs
