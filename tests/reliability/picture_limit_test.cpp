// Pictures whose header claims huge dimensions are refused before anything is decoded: picture
// files, an emitter's embedded texture and text pictures; and files of every kind of asset
// larger than their kind's limit are refused before anything is read. CTest runs this program
// under a memory limit (see CMakeLists.txt), so a decode of the claimed size, or a read of the
// whole file, fails the run. Also: a truncated picture gives exactly one line, and nothing from
// the decoder on standard error.

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/director.h"
#include "engine/particles.h"
#include "engine/sdl/sdl_audio.h"
#include "engine/sdl/sdl_fonts.h"
#include "engine/sdl/sdl_images.h"
#include "tests/reliability/files.h"
#include "tests/support/harness.h"

namespace rs::reliability {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void chunk(Bytes& out, const char* type, const Bytes& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, static_cast<std::uint32_t>(
                   crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

/// A valid RGBA PNG of `width` x `height` whose first `rows` rows are there (all of them when
/// `rows` is the height): every CRC right, so only the claimed size can stop it.
Bytes png(std::uint32_t width, std::uint32_t height, std::uint32_t rows) {
    Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes ihdr;
    put32(ihdr, width);
    put32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    chunk(out, "IHDR", ihdr);
    const Bytes raw(static_cast<std::size_t>(rows) * (std::size_t{width} * 4 + 1), 0);
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(size);
    EXPECT_EQ(compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9), Z_OK);
    packed.resize(size);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    return out;
}

std::string base64(const Bytes& bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t v = std::uint32_t{bytes[i]} << 16;
        if (i + 1 < bytes.size()) v |= std::uint32_t{bytes[i + 1]} << 8;
        if (i + 2 < bytes.size()) v |= bytes[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
    }
    return out;
}

/// What `body` writes to standard error (file descriptor 2), from any library.
template <typename Body>
std::string standardError(Body body) {
    std::fflush(stderr);
    TempFolder folder;
    const std::string path = folder.file("stderr");
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int saved = ::dup(2);
    ::dup2(file, 2);
    body();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(file);
    return readFile(path);
}

class PictureLimit : public ::testing::Test {
protected:
    void SetUp() override { setAssetRoot(m_folder.path()); }
    void TearDown() override { setAssetRoot(""); }

    TempFolder m_folder;
    rs::testing::LogCapture m_log;
};

TEST_F(PictureLimit, APictureFilePastTheLimitIsRefusedFromItsHeader) {
    struct Case {
        std::uint32_t width, height;
        bool refused;
    };
    const Case cases[] = {
        {40000, 40000, true},  // 6.4 GB decoded: a 34 s stall before
        {65535, 65535, true},  // 17 GB: the out-of-memory killer before
        {kMaxPictureSide + 1, 1, true},
        {1, kMaxPictureSide + 1, true},
        {4097, 4097, true},   // each side allowed, too many pixels in all
        {1, 16777217, true},  // one more than a float holds exactly: said as it is
        {kMaxPictureSide, 2, false},
        {1, 1, false},
    };
    SdlImageCache images;
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + ".png";
        SCOPED_TRACE(name);
        const Bytes bytes = png(c.width, c.height, 2);
        ASSERT_TRUE(writeFile(m_folder.file(name), std::string(bytes.begin(), bytes.end())));
        m_log.clear();
        const std::string err = standardError([&] { images.picture(name); });
        const SdlImageCache::Picture& p = images.picture(name);  // asked again: reported once
        EXPECT_EQ(p.placeholder, c.refused);
        if (c.refused) {
            ASSERT_EQ(m_log.lines().size(), 1u);
            EXPECT_EQ(m_log.lines()[0].level, LogLevel::Error);
            EXPECT_EQ(m_log.count(name), 1);
            EXPECT_EQ(m_log.count(std::to_string(c.width) + " x " + std::to_string(c.height) +
                                  " pixels, past the limit"),
                      1)
                << m_log.lines()[0].message;
            EXPECT_EQ(images.imageSize(name).width, kPlaceholderImageSize.width);
        } else {
            EXPECT_TRUE(m_log.lines().empty()) << m_log.lines()[0].message;
            EXPECT_EQ(images.imageSize(name).width, static_cast<float>(c.width));
        }
        EXPECT_EQ(err, "");
    }
    // Headless sizes agree, so layouts match the drawn game.
    PngHeaderImageInfo headers(m_folder.path());
    m_log.clear();
    EXPECT_EQ(headers.imageSize("40000x40000.png").width, kPlaceholderImageSize.width);
    EXPECT_EQ(headers.imageSize("1x16777217.png").width, kPlaceholderImageSize.width);
    EXPECT_EQ(m_log.count("past the limit"), 2);
    EXPECT_EQ(m_log.count("1 x 16777217 pixels"), 1);
}

// Each kind's reader, on a sparse file of 2 GiB in the asset's place: one line naming the
// file and the limit, and the placeholder, no text or silence, without reading the file.
TEST_F(PictureLimit, AnAssetFilePastItsKindsLimitIsOneLineAndNeverRead) {
    const std::string names[] = {"huge.png", "huge.otf", "huge.plist", "huge-sound.mp3",
                                 "huge-music.mp3"};
    for (const std::string& name : names) {
        ASSERT_TRUE(writeFile(m_folder.file(name), ""));
        std::filesystem::resize_file(m_folder.file(name), std::uint64_t{2} << 30);
    }
    const auto refused = [&](const std::string& name, int times = 1) {
        SCOPED_TRACE(name);
        EXPECT_EQ(m_log.lines().size(), static_cast<std::size_t>(times));
        EXPECT_EQ(m_log.count("\"" + name + "\""), times);
        EXPECT_EQ(m_log.count("2147483648 bytes, past the limit of"), times);
        m_log.clear();
    };
    {
        SdlImageCache images;
        EXPECT_TRUE(images.picture("huge.png").placeholder);
        EXPECT_EQ(images.imageSize("huge.png").width, kPlaceholderImageSize.width);
        refused("huge.png");
    }
    {
        SdlFontCache fonts;
        EXPECT_EQ(fonts.renderText("huge.otf", 32, "42"), nullptr);
        EXPECT_TRUE(fonts.isMissing("huge.otf"));
        refused("huge.otf");
    }
    EXPECT_TRUE(ParticleSystem::create("huge.plist")->isEmpty());
    refused("huge.plist");
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        SdlAudio audio;
        ASSERT_TRUE(audio.hasDevice());
        EXPECT_EQ(audio.playEffect("huge-sound.mp3", false, 1.0f, 0.0f, 1.0f), 0);
        EXPECT_EQ(audio.playEffect("huge-sound.mp3", false, 1.0f, 0.0f, 1.0f), 0);
        refused("huge-sound.mp3");
        audio.playMusic("huge-music.mp3", true);
        EXPECT_EQ(audio.musicState(), MusicState::Stopped);
        SilentAudio headless;
        headless.playMusic("huge-music.mp3", true);
        EXPECT_EQ(headless.musicState(), MusicState::Stopped);
        refused("huge-music.mp3", 2);
    }
}

TEST_F(PictureLimit, AnEmbeddedTexturePastTheLimitLeavesTheEmitterEmpty) {
    Backends b;
    b.images = std::make_unique<SdlImageCache>();
    Director::get().reset(std::move(b));
    const std::string xml =
        "<plist version=\"1.0\"><dict><key>maxParticles</key><integer>5"
        "</integer><key>textureImageData</key><string>" +
        base64(png(40000, 40000, 2)) + "</string></dict></plist>";
    ParticleSystem p;
    EXPECT_FALSE(p.loadDescription(xml, "huge.plist"));
    EXPECT_TRUE(p.isEmpty());
    ASSERT_EQ(m_log.lines().size(), 1u);
    EXPECT_EQ(m_log.count("40000 x 40000 pixels, past the limit"), 1) << m_log.lines()[0].message;
    Director::get().reset(Backends{});
}

TEST_F(PictureLimit, ATextPicturePastTheLimitIsRefusedBeforeItIsDrawn) {
    const std::string font = "Perfectly Together.otf";
    ASSERT_TRUE(writeFile(m_folder.file(font), readFile(ROWSHIFT_ASSET_DIR "/" + font)));
    SdlFontCache fonts;
    const std::string text(200000, 'W');
    SDL_Surface* s = fonts.renderText(font, 1024, text);
    EXPECT_EQ(s, nullptr);
    SDL_FreeSurface(s);
    ASSERT_EQ(m_log.lines().size(), 1u);
    EXPECT_EQ(m_log.count("past the limit"), 1) << m_log.lines()[0].message;
    // An ordinary text still draws.
    SDL_Surface* digits = fonts.renderText(font, 64, "42");
    EXPECT_NE(digits, nullptr);
    SDL_FreeSurface(digits);
}

// libpng has its own lines for a damaged file; ours is the only one.
TEST_F(PictureLimit, ATruncatedPictureGivesExactlyOneLineAndNothingOnStandardError) {
    const std::string whole = readFile(ROWSHIFT_ASSET_DIR "/Ball_1.png");
    const std::size_t cuts[] = {whole.size() / 2, whole.size() - 20, 40};
    SdlImageCache images;
    for (const std::size_t cut : cuts) {
        const std::string name = "cut-" + std::to_string(cut) + ".png";
        SCOPED_TRACE(name);
        ASSERT_TRUE(writeFile(m_folder.file(name), whole.substr(0, cut)));
        m_log.clear();
        const std::string err = standardError([&] { images.picture(name); });
        EXPECT_TRUE(images.picture(name).placeholder);
        EXPECT_EQ(err, "");
        ASSERT_EQ(m_log.lines().size(), 1u);
        EXPECT_EQ(m_log.count(name), 1);
    }
}

}  // namespace
}  // namespace rs::reliability
