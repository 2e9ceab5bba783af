// Particle emitters from property-list descriptions: the three texture forms, malformed
// descriptions, and how particles are emitted and move.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <map>
#include <memory>

#include "engine/assets.h"
#include "engine/director.h"
#include "engine/particles.h"
#include "engine/sdl/sdl_images.h"
#include "tests/desktop/test_util.h"
#include "tests/support/harness.h"

namespace rs {
namespace {

// Packs three bytes at a time into 24 bits and writes them as four 6-bit characters, so "hel"
// becomes "aGVs". One or two bytes left over are padded with zero bits and marked with "==" or
// "=". Empty input gives an empty string.
std::string base64(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size rather than i < size - 2, because the size is unsigned and the
    // subtraction would wrap round for inputs shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int k = 18; k >= 0; k -= 6) out += kAlphabet[(v >> k) & 63];
    }
    if (i + 1 == bytes.size()) {
        const std::uint32_t v = bytes[i] << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::vector<std::uint8_t> gzip(const std::vector<std::uint8_t>& in) {
    z_stream zs{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    // The checks are EXPECT because the ASSERT macros return without a value and cannot be used in
    // a function that returns one.
    EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The buffer is sized for the worst case so that a single deflate call with Z_FINISH can
    // complete; with too little room it would not report Z_STREAM_END. The unused tail is cut off
    // afterwards.
    std::vector<std::uint8_t> out(deflateBound(&zs, in.size()) + 32);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

using Entries = std::map<std::string, std::string>;

/// A description with steady defaults; `extra` entries (key -> value element) override them.
std::string description(const Entries& extra) {
    Entries e = {
        {"maxParticles", "<integer>50</integer>"},
        {"particleLifespan", "<real>5</real>"},
        {"duration", "<real>-1</real>"},
        {"angle", "<real>90</real>"},
        {"speed", "<real>100</real>"},
        {"startParticleSize", "<real>10</real>"},
        {"finishParticleSize", "<real>10</real>"},
        {"emitterType", "<integer>0</integer>"},
        {"blendFuncSource", "<integer>770</integer>"},
        {"blendFuncDestination", "<integer>771</integer>"},
        {"textureFileName", "<string>flake.png</string>"},
    };
    for (const auto& [k, v] : extra) e[k] = v;
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [k, v] : e) {
        // An override with an empty value leaves the key out altogether, which is how the tests
        // describe an emitter with no maxParticles or no texture.
        if (!v.empty()) xml += "  <key>" + k + "</key>\n  " + v + "\n";
    }
    return xml + "</dict>\n</plist>\n";
}

// Builds the director by hand with a real image cache over a temporary asset folder, so pictures
// are truly decoded, and a renderer that only records. The director owns the renderer and the
// scene; the two raw pointers are just views of them and are good from SetUp until TearDown. The
// log capture is a member, so messages from SetUp count too.
class Particles : public ::testing::Test {
protected:
    void SetUp() override {
        setAssetRoot(m_dir.path());
        ASSERT_TRUE(testing::writeSolidPng(m_dir.file("flake.png"), 16, 16, {255, 255, 255, 255}));
        ASSERT_TRUE(testing::writeSolidPng(m_dir.file("wide.png"), 32, 8, {255, 255, 255, 255}));
        m_png = testing::readBytes(m_dir.file("wide.png"));
        auto renderer = std::make_unique<NullRenderer>();
        m_renderer = renderer.get();
        Backends b;
        b.renderer = std::move(renderer);
        b.images = std::make_unique<SdlImageCache>();
        Director& d = Director::get();
        d.reset(std::move(b));
        // The view and its design resolution come before the scene, since a new scene takes its
        // size from the visible area.
        d.setView(std::make_unique<View>("test", 768, 1024));
        d.view()->setDesignResolution(768, 1024, ResolutionPolicy::FixedHeight);
        auto scene = std::make_unique<Scene>();
        m_scene = scene.get();
        d.runWithScene(std::move(scene));
        d.step(d.animationInterval());
    }
    // The director and the asset root are global, so both are put back for the next test. After
    // this m_renderer and m_scene must not be used until SetUp has run again.
    void TearDown() override {
        Director::get().reset(Backends{});
        setAssetRoot("");
    }

    // Loads from a string instead of a file; the name is what appears in error messages and in the
    // key of an embedded texture. Each emitter starts at (300, 400), the point that the movement
    // tests measure from.
    ParticleSystem* add(const std::string& xml, const std::string& name = "test.plist") {
        auto p = std::make_unique<ParticleSystem>();
        p->loadDescription(xml, name);
        p->setPosition(300, 400);
        return m_scene->addChild(std::move(p));
    }
    // Steps by the fixed animation interval instead of the clock, so 60 frames are one second of
    // particle time however fast the test runs.
    void frames(int n) {
        for (int i = 0; i < n; ++i) Director::get().step(Director::get().animationInterval());
    }
    /// Centres of the particles drawn in the last frame, in scene points.
    std::vector<Vec2> drawnCentres() const {
        std::vector<Vec2> out;
        for (const auto& item : m_renderer->lastFrame()) {
            // The world transform is applied to the middle of the quad, not its corner, so the
            // result does not depend on the particle's size or rotation.
            out.push_back(item.world.apply({item.size.width / 2, item.size.height / 2}));
        }
        return out;
    }

    testing::LogCapture m_log;
    testing::TempDir m_dir;
    std::vector<std::uint8_t> m_png;
    NullRenderer* m_renderer = nullptr;
    Scene* m_scene = nullptr;
};

TEST_F(Particles, TextureByFileName) {
    ParticleSystem* p = add(description({}));
    EXPECT_FALSE(p->isEmpty());
    EXPECT_EQ(p->textureKey(), "flake.png");
    frames(60);
    EXPECT_GT(p->particleCount(), 0u);
    ASSERT_FALSE(m_renderer->lastFrame().empty());
    EXPECT_EQ(m_renderer->lastFrame()[0].content, "flake.png");
    EXPECT_EQ(m_log.lines().size(), 0u);
}

TEST_F(Particles, TextureEmbeddedAsGzipOrPlainBase64) {
    const std::string gz = base64(gzip(m_png));
    std::string wrapped;  // editors wrap long base64 lines
    for (std::size_t i = 0; i < gz.size(); i += 60) wrapped += gz.substr(i, 60) + "\n";
    const std::string forms[] = {wrapped, base64(m_png)};
    for (const std::string& data : forms) {
        SCOPED_TRACE(data.substr(0, 8));
        // The named file is not there, so the picture inside is used.
        ParticleSystem* p =
            add(description({{"textureFileName", "<string>gone.png</string>"},
                             {"textureImageData", "<string>" + data + "</string>"}}),
                "embedded.plist");
        ASSERT_FALSE(p->isEmpty());
        EXPECT_EQ(p->textureKey(), "embedded.plist#textureImageData");
        // Only the embedded picture is 32 x 8, so this size shows that the data inside the
        // description was decoded.
        EXPECT_EQ(Director::get().images().imageSize(p->textureKey()), (Size{32, 8}));
        frames(30);
        ASSERT_FALSE(m_renderer->lastFrame().empty());
        const auto& item = m_renderer->lastFrame()[0];
        EXPECT_EQ(item.content, "embedded.plist#textureImageData");
        // The quad keeps the picture's shape: 10 wide, 2.5 high.
        EXPECT_FLOAT_EQ(item.size.width, 10.0f);
        // The width is the particle size of 10, and the height follows the picture: 10 * 8 / 32 =
        // 2.5.
        EXPECT_FLOAT_EQ(item.size.height, 2.5f);
        // Both rounds use the same name and so the same texture key. The first emitter is taken
        // out, and a frame run, so that the next round reads its own particles at index 0.
        p->removeFromParent();
        frames(1);
    }
    EXPECT_EQ(m_log.lines().size(), 0u);
}

// Each case spoils one thing, and the outcome must be the same: an empty emitter that still lives
// in the scene without emitting, and exactly one error naming the description.
TEST_F(Particles, MalformedDescriptionsLogOneErrorAndStayEmpty) {
    std::string deep = "<plist><dict><key>k</key>";
    // The arrays are closed properly, so the text is well-formed and only its depth can cause the
    // refusal.
    for (int i = 0; i < 40; ++i) deep += "<array>";
    for (int i = 0; i < 40; ++i) deep += "</array>";
    deep += "</dict></plist>";
    const std::vector<std::uint8_t> notPng = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l'};
    std::vector<std::uint8_t> truncated = gzip(m_png);
    truncated.resize(truncated.size() / 2);
    const std::pair<const char*, std::string> cases[] = {
        {"not XML", "<plist><dict><key>maxParticles</key>"},
        {"not a property list", "<html><body/></html>"},
        {"nested too deep", deep},
        {"key without value", "<plist><dict><key>maxParticles</key></dict></plist>"},
        {"text for a number", description({{"maxParticles", "<integer>lots</integer>"}})},
        {"too many particles", description({{"maxParticles", "<integer>20000000</integer>"}})},
        {"no maxParticles", description({{"maxParticles", ""}})},
        {"no texture", description({{"textureFileName", ""}})},
        {"path out of the assets",
         description({{"textureFileName", "<string>../../etc/passwd</string>"}})},
        {"bad base64",
         description({{"textureFileName", ""}, {"textureImageData", "<string>!!!!</string>"}})},
        {"truncated gzip",
         description({{"textureFileName", ""},
                      {"textureImageData", "<string>" + base64(truncated) + "</string>"}})},
        {"not a picture",
         description({{"textureFileName", ""},
                      {"textureImageData", "<string>" + base64(notPng) + "</string>"}})},
        {"bad emitter type", description({{"emitterType", "<integer>7</integer>"}})},
    };
    for (const auto& [what, xml] : cases) {
        SCOPED_TRACE(what);
        // The capture spans the whole test, so it is emptied to make the count of one apply to
        // this case alone.
        m_log.clear();
        ParticleSystem* p = add(xml, "bad.plist");
        EXPECT_TRUE(p->isEmpty());
        ASSERT_EQ(m_log.lines().size(), 1u);
        EXPECT_EQ(m_log.lines()[0].level, LogLevel::Error);
        EXPECT_NE(m_log.lines()[0].message.find("bad.plist"), std::string::npos);
        // Half a second would give a sound description with these defaults about five particles,
        // so a count of zero means something here.
        frames(30);
        EXPECT_EQ(p->particleCount(), 0u);
        p->removeFromParent();
    }
    frames(1);
    EXPECT_TRUE(m_renderer->lastFrame().empty());
}

TEST_F(Particles, MissingDescriptionFileGivesAnEmptyEmitter) {
    std::unique_ptr<ParticleSystem> p = ParticleSystem::create("nowhere.plist");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isEmpty());
    EXPECT_EQ(m_log.count("nowhere.plist"), 1);
}

TEST_F(Particles, EmissionRateCountAndDuration) {
    // 50 particles living 5 s: 10 a second.
    ParticleSystem* steady = add(description({}));
    frames(60);
    // Without an emissionRate the rate is maxParticles divided by lifespan. One second gives 10,
    // or 9 when rounding in the summed frame times pushes the last birth into the next frame.
    EXPECT_GE(steady->particleCount(), 9u);
    EXPECT_LE(steady->particleCount(), 10u);
    // Never more than maxParticles alive.
    ParticleSystem* capped = add(description({{"maxParticles", "<integer>5</integer>"},
                                              {"particleLifespan", "<real>100</real>"},
                                              {"emissionRate", "<real>50</real>"}}));
    // Two seconds at 50 a second would be 100 births, and a lifespan of 100 seconds lets none die,
    // so only the cap can hold the count at 5.
    frames(120);
    EXPECT_EQ(capped->particleCount(), 5u);
    // A duration stops emission; the last particles then die out.
    ParticleSystem* burst = add(
        description({{"duration", "<real>0.5</real>"}, {"particleLifespan", "<real>0.25</real>"}}));
    // Twenty frames are a third of a second, still inside the duration of 0.5. The sixty below
    // bring the total to 1.33 seconds, past 0.5 + 0.25, when the last particle has died.
    frames(20);
    EXPECT_TRUE(burst->isActive());
    EXPECT_GT(burst->particleCount(), 0u);
    frames(60);
    EXPECT_FALSE(burst->isActive());
    EXPECT_EQ(burst->particleCount(), 0u);
    EXPECT_TRUE(steady->isActive());
}

TEST_F(Particles, GravityModeMovesAlongAngleAndGravity) {
    // Straight up at 100 points a second, pulled right by gravity.
    add(description({{"maxParticles", "<integer>1</integer>"},
                     {"emissionRate", "<real>100</real>"},
                     {"gravityx", "<real>40</real>"}}));
    // At 100 births a second the single allowed particle appears in the first frame. After t = 0.5
    // it has risen 100 * 0.5 = 50 and drifted 40 * 0.25 / 2 = 5, in the middle of the ranges
    // below, which leave room for a frame more or less.
    frames(31);  // born in the first frame: about half a second of flight
    const std::vector<Vec2> c = drawnCentres();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_GT(c[0].y, 400 + 45);
    EXPECT_LT(c[0].y, 400 + 60);
    EXPECT_GT(c[0].x, 300 + 4);  // about 1/2 g t^2
    EXPECT_LT(c[0].x, 300 + 8);
}

TEST_F(Particles, RadiusModeKeepsParticlesOnTheCircle) {
    add(description({{"emitterType", "<integer>1</integer>"},
                     {"maxRadius", "<real>100</real>"},
                     {"minRadius", "<real>100</real>"},
                     {"rotatePerSecond", "<real>90</real>"},
                     {"angleVariance", "<real>180</real>"}}));
    // With equal radii the distance must stay 100 while the particles turn. The angle variance of
    // 180 spreads them round the whole circle, and 1.5 seconds at ten a second gives about 15 to
    // check.
    frames(90);
    const std::vector<Vec2> c = drawnCentres();
    ASSERT_GT(c.size(), 5u);
    for (const Vec2 p : c) EXPECT_NEAR(std::hypot(p.x - 300, p.y - 400), 100.0f, 0.01f);
}

TEST_F(Particles, FreeParticlesStayWhereTheyWereBornGroupedOnesFollow) {
    const Entries still = {{"maxParticles", "<integer>1</integer>"},
                           {"emissionRate", "<real>100</real>"},
                           {"speed", "<real>0</real>"}};
    Entries free = still;
    free["positionType"] = "<integer>0</integer>";
    Entries grouped = still;
    grouped["positionType"] = "<integer>2</integer>";
    ParticleSystem* a = add(description(free));
    ParticleSystem* b = add(description(grouped));
    frames(30);
    // With no speed the particles rest at the emitter, so any change in x comes from this move
    // alone. The frame that follows is needed because the centres are read from the last frame
    // drawn.
    a->setPosition(500, 400);
    b->setPosition(500, 400);
    frames(1);
    const std::vector<Vec2> c = drawnCentres();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_NEAR(c[0].x, 300, 0.01f);
    EXPECT_NEAR(c[1].x, 500, 0.01f);
}

TEST_F(Particles, SameDescriptionSameParticles) {
    const std::string xml = description({{"angleVariance", "<real>60</real>"},
                                         {"speedVariance", "<real>50</real>"},
                                         {"sourcePositionVariancex", "<real>100</real>"}});
    add(xml, "same.plist");
    frames(50);
    const std::vector<Vec2> first = drawnCentres();
    // Rebuilds the director and the assets so that the second run starts from the same state as
    // the first; gtest still calls TearDown once more at the end. The positions are then compared
    // exactly, without a tolerance, since the same description must repeat the same random
    // sequence.
    TearDown();
    SetUp();
    add(xml, "same.plist");
    frames(50);
    const std::vector<Vec2> second = drawnCentres();
    ASSERT_GT(first.size(), 3u);
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].x, second[i].x);
        EXPECT_EQ(first[i].y, second[i].y);
    }
    // And the spread is real: not every particle in one place.
    EXPECT_NE(first[0].x, first[1].x);
}

TEST_F(Particles, TheGamesSnowLoads) {
    // Points the root at the game's real assets in place of the temporary folder; TearDown clears
    // it again.
    setAssetRoot(ROWSHIFT_ASSET_DIR);
    std::unique_ptr<ParticleSystem> snow = ParticleSystem::create("snow_fall.plist");
    EXPECT_FALSE(snow->isEmpty());
    EXPECT_EQ(m_log.lines().size(), 0u);
}

TEST(Base64AndInflate, RoundTripsAndRejects) {
    std::vector<std::uint8_t> out;
    EXPECT_TRUE(base64Decode("aGVsbG8=", out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "hello");
    // Whitespace inside the text is skipped. The same vector is used again, and the result shows
    // that decoding replaces its old content instead of adding to it.
    EXPECT_TRUE(base64Decode("aGVs\n bG8h", out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "hello!");
    EXPECT_FALSE(base64Decode("aGVsbG8=x", out));  // data after padding
    EXPECT_FALSE(base64Decode("a", out));          // a lone character
    EXPECT_FALSE(base64Decode("aGV*", out));

    const std::vector<std::uint8_t> data(5000, 'z');
    std::vector<std::uint8_t> inflated;
    EXPECT_TRUE(inflateBytes(gzip(data), 10000, inflated));
    EXPECT_EQ(inflated, data);
    // The limit is on the unpacked size: 5000 equal bytes pack into far fewer than 4000, yet the
    // call is refused because the output would exceed 4000.
    EXPECT_FALSE(inflateBytes(gzip(data), 4000, inflated));  // bigger than allowed
    EXPECT_FALSE(inflateBytes({1, 2, 3}, 100, inflated));
}

}  // namespace
}  // namespace rs
