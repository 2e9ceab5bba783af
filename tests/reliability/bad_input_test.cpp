// Input the game must survive with at most one clear log line: touches off the surface or not
// numbers at all, ten fingers at once, input during transitions, odd scaleView heights and
// emitter descriptions that lie about their numbers.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/file_settings.h"
#include "engine/particles.h"
#include "engine/transition.h"
#include "game/app/app.h"
#include "game/app/globals.h"
#include "game/host/ad_call_jni.h"
#include "game/host/view_factor.h"
#include "game/menu/hello_world.h"
#include "tests/game/puzzle_fixture.h"
#include "tests/reliability/files.h"
#include "tests/support/harness.h"

namespace rs::game::testing {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kMax = std::numeric_limits<float>::max();

int warningsAndErrors(const rs::testing::LogCapture& log) {
    int n = 0;
    for (const auto& line : log.lines()) n += line.level >= LogLevel::Warn ? 1 : 0;
    return n;
}

class BadTouchTest : public PuzzleTest {};

// A platform may report a finger outside the surface (a swipe that leaves the edge), and a
// broken one numbers that are not numbers: none of it selects, moves or logs anything.
TEST_F(BadTouchTest, TouchesOffTheSurfaceOrNotNumbersSelectAndMoveNothing) {
    open();
    startGame();
    const Vec2 kPixels[] = {{-1, -1},    {-1e6f, 900}, {1e9f, 1e9f}, {kNaN, 900},
                            {500, kNaN}, {kInf, 900},  {500, -kInf}, {kMax, -kMax}};
    h().log().clear();
    for (const Vec2 p : kPixels) {
        SCOPED_TRACE(::testing::Message() << p.x << ", " << p.y);
        h().down(p.x, p.y);
        EXPECT_EQ(s().Touched_Slot, 0);
        // From there across the whole board and back.
        h().move(540, 960);
        h().frames(1);
        h().move(p.x, p.y);
        h().frames(1);
        h().up(p.x, p.y);
        h().frames(kPassFrames);
        EXPECT_EQ(s().Move_Count, 0);
        EXPECT_EQ(s().Park_Left_Shift, 2);
        EXPECT_EQ(s().Park_Right_Shift, 2);
        expectConsistentBoard();
    }
    EXPECT_EQ(warningsAndErrors(h().log()), 0);
    // The screen still plays.
    swipeSlot(5, rules::Swipe::Right);
    h().frames(kSlideFrames);
    EXPECT_EQ(s().Move_Count, 1);
}

// Ten fingers land on ten balls that could each slide, and all swipe: one touch makes at most
// one move, and every later finger re-arms the first one's selection, so one ball moves.
TEST_F(BadTouchTest, TenFingersAtOnceMoveOneBall) {
    open();
    startGame();
    layout({".RRRR.R", ".GGGGG.", "BBBB.B.", ".YYYYY.", "PPPPP.."});
    const int slots[] = {1, 6, 8, 12, 14, 17, 19, 22, 26, 28};
    const int first = ballAt(slots[0]);
    for (int finger = 0; finger < 10; ++finger) down(s().slotPoint(slots[finger]), finger);
    for (int finger = 0; finger < 10; ++finger) {
        moveTo(s().slotPoint(slots[finger]) + travel(rules::Swipe::Left), finger);
        h().frames(1);
    }
    h().frames(kPassFrames);
    EXPECT_EQ(s().Move_Count, 1);
    EXPECT_EQ(ballAt(0), first);
    expectConsistentBoard();
    for (int finger = 0; finger < 10; ++finger) up(s().slotPoint(slots[finger]), finger);
    EXPECT_EQ(s().Touched_Slot, 0);
    EXPECT_FALSE(s().Swipe_Armed);
    swipeSlot(26, rules::Swipe::Right);
    h().frames(kSlideFrames);
    EXPECT_EQ(s().Move_Count, 2);
    expectConsistentBoard();
}

// A broken platform that numbers every touch anew and never lifts one, and sends moves and
// ends for ids it never began: what the engine keeps stays bounded, and the game still plays.
TEST_F(BadTouchTest, ManyTouchIdsNeverLiftedKeepABoundedRecord) {
    open();
    startGame();
    Director& d = Director::get();
    const Vec2 at = s().slotPoint(17);
    std::size_t mostKept = 0;
    std::size_t mostClaims = 0;
    for (int id = 1; id <= 100000; ++id) {
        down(at, id);
        moveTo(at, id);
        moveTo(at, -id);  // never began
        up(at, -id);
        mostKept = std::max(mostKept, d.activeTouchCount());
        mostClaims = std::max(mostClaims, d.events().claimCount());
    }
    EXPECT_EQ(mostKept, Director::kMaxTouches);
    EXPECT_LE(mostClaims, Director::kMaxTouches);
    // The oldest were cancelled to make room, so the board is as it was.
    h().frames(kPassFrames);
    EXPECT_EQ(s().Move_Count, 0);
    expectConsistentBoard();
    for (int id = 100000 - static_cast<int>(Director::kMaxTouches) + 1; id <= 100000; ++id) {
        up(at, id);
    }
    EXPECT_EQ(d.activeTouchCount(), 0u);
    EXPECT_EQ(d.events().claimCount(), 0u);
    swipeSlot(26, rules::Swipe::Right);
    h().frames(kSlideFrames);
    EXPECT_EQ(s().Move_Count, 1);
    expectConsistentBoard();
}

// Taps on every button, swipes and back keys in every frame of a fade change nothing: one
// scene change, to the screen asked for first.
TEST_F(BadTouchTest, InputDuringTheFadeIsIgnored) {
    open();
    startGame();
    h().tap(s().Replay_Btn->position());
    ASSERT_TRUE(Director::get().inputBlocked());
    Play_Screen* old = &s();
    const Vec2 buttons[] = {old->Home_Btn->position(), old->Replay_Btn->position(),
                            old->slotPoint(5)};
    int transitionsSeen = 0;
    bool wasTransition = false;
    for (int frame = 0; frame < 100 && Director::get().inputBlocked(); ++frame) {
        const Vec2 at = buttons[frame % 3];
        down(at, frame % 4);
        moveTo(at + travel(rules::Swipe::Right), frame % 4);
        h().key(kKeyBack);
        h().frames(1);
        up(at, frame % 4);
        const bool transition = Director::get().inTransition();
        if (transition && !wasTransition) ++transitionsSeen;
        wasTransition = transition;
    }
    EXPECT_EQ(transitionsSeen, 1);
    Play_Screen* now = runningLayer<Play_Screen>();
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, old);
    EXPECT_EQ(now->Game_Started, 0) << "a tap during the fade started the new game";
    EXPECT_EQ(h().log().count("replaceScene refused"), 0);
}

// --- the menu and the host through the real launch
// -------------------------------------------------

class LaunchedTest : public ::testing::Test {
protected:
    LaunchedTest() {
        resetProcessValues();
        AdCall_Jni::takeCalls();
        rowshift_native_entry(nullptr);
        app()->launch();
    }
    ~LaunchedTest() override {
        destroyAppForTesting();
        resetProcessValues();
    }
    HelloWorld* menu() const {
        Scene* running = Director::get().runningScene();
        if (running == nullptr || running->isTransition()) return nullptr;
        return dynamic_cast<HelloWorld*>(running->children().front());
    }
    Vec2 pixelOf(const Node& node) const {
        return h.pixelOf(node.parent()->toWorldSpace(node.position()));
    }
    void tap(Vec2 pixel, int id = 0) {
        h.down(pixel.x, pixel.y, id);
        h.up(pixel.x, pixel.y, id);
    }
    rs::testing::Harness h;
};

TEST_F(LaunchedTest, MenuInputDuringTheFadeToAGameIsIgnored) {
    h.seconds(2.6f);  // the buttons are in
    HelloWorld* m = menu();
    ASSERT_NE(m, nullptr);
    const Vec2 rank = pixelOf(*m->Rank_Btn);
    const Vec2 sound = pixelOf(*m->Sound_Btn);
    tap(pixelOf(*m->Play_Btn));
    ASSERT_TRUE(Director::get().inputBlocked());
    for (int frame = 0; frame < 100 && Director::get().inputBlocked(); ++frame) {
        tap(rank, 1);
        tap(sound, 2);
        h.key(kKeyBack);
        h.frames(1);
    }
    EXPECT_EQ(MUSIC, 1) << "the sound button acted during the fade";
    EXPECT_TRUE(AdCall_Jni::takeCalls().empty()) << "the back key reached the host";
    Scene* running = Director::get().runningScene();
    ASSERT_NE(running, nullptr);
    EXPECT_NE(dynamic_cast<Play_Screen*>(running->children().front()), nullptr);
}

// Heights the host bridge's own tests do not try: each is one warning or quietly a valid
// height, and the squeeze stays a positive, finite factor.
TEST_F(LaunchedTest, OddScaleViewHeightsGiveOneWarningOrAValidFactor) {
    struct Case {
        float height;
        bool accepted;
    };
    const float surface = eDeviceScreenHeight;
    const Case cases[] = {
        {kMax, false},
        {-kMax, false},
        {-0.0f, true},
        {1e-40f, true},  // a denormal: no strip at all
        {std::nextafter(surface, 0.0f), true},
        {std::nextafter(surface, kInf), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        scaleView(0);
        h.frames(31);
        h.log().clear();
        scaleView(c.height);
        h.frames(31);
        EXPECT_EQ(warningsAndErrors(h.log()), c.accepted ? 0 : 1);
        EXPECT_TRUE(std::isfinite(View_Factor));
        EXPECT_GT(View_Factor, 0.0f);
        EXPECT_LE(View_Factor, 1.0f);
        if (!c.accepted) {
            EXPECT_EQ(View_Factor, 1.0f);
        }
        const Scene* running = Director::get().runningScene();
        EXPECT_EQ(running->scaleY(), View_Factor);
        // A touch still maps to a point the menu can test against.
        HelloWorld* m = menu();
        ASSERT_NE(m, nullptr);
        h.down(540, 960);
        h.up(540, 960);
        EXPECT_FALSE(std::isnan(m->Touch_Location.x));
    }
}

// --- emitter descriptions
// --------------------------------------------------------------------------

std::string emitter(const std::string& extra) {
    return "<plist><dict><key>maxParticles</key><integer>20</integer>"
           "<key>particleLifespan</key><real>2</real>"
           "<key>textureFileName</key><string>snowflake.png</string>" +
           extra + "</dict></plist>";
}

std::string nested(int depth) {
    std::string xml =
        "<plist><dict><key>maxParticles</key><integer>5</integer>"
        "<key>textureFileName</key><string>snowflake.png</string><key>deep</key>";
    // The plist and the dict are two levels already.
    for (int i = 2; i < depth; ++i) xml += "<array>";
    for (int i = 2; i < depth; ++i) xml += "</array>";
    return xml + "</dict></plist>";
}

// Numbers a description may hold that no emitter can use: each is refused with one line, and
// the emitter stays empty and draws nothing.
TEST(BadEmitter, NumbersOutOfRangeAreRefusedWithOneLine) {
    rs::testing::Harness h;
    const std::pair<const char*, std::string> cases[] = {
        {"emitter type far out of range", emitter("<key>emitterType</key><real>3e38</real>")},
        {"emitter type below every int", emitter("<key>emitterType</key><real>-1e20</real>")},
        {"position type far out of range", emitter("<key>positionType</key><real>1e30</real>")},
        {"blend factor far out of range",
         emitter("<key>blendFuncDestination</key><real>1e30</real>")},
        {"number past the float range", emitter("<key>speed</key><real>1e39</real>")},
        {"not a number", emitter("<key>speed</key><real>nan</real>")},
        {"infinity", emitter("<key>angle</key><real>inf</real>")},
        {"a list for a number", emitter("<key>duration</key><array><real>1</real></array>")},
        {"negative emission rate", emitter("<key>emissionRate</key><real>-5</real>")},
        // Found by fuzzing: reading a folder as a picture threw through the frame.
        {"texture names the asset folder itself",
         "<plist><dict><key>maxParticles</key><integer>5</integer>"
         "<key>textureFileName</key><string>./</string></dict></plist>"},
        {"texture names a folder of the assets",
         "<plist><dict><key>maxParticles</key><integer>5</integer>"
         "<key>textureFileName</key><string>src</string></dict></plist>"},
        {"nested one level too deep", nested(33)},
        {"nested 100000 levels deep", nested(100000)},
    };
    for (const auto& [what, xml] : cases) {
        SCOPED_TRACE(what);
        h.log().clear();
        auto particles = std::make_unique<ParticleSystem>();
        EXPECT_FALSE(particles->loadDescription(xml, "bad.plist"));
        EXPECT_TRUE(particles->isEmpty());
        EXPECT_EQ(h.log().lines().size(), 1u);
        EXPECT_EQ(h.log().count("bad.plist"), 1);
    }
}

// Extreme but valid numbers load and run without trouble (no line, finite particles).
TEST(BadEmitter, ExtremeButValidNumbersRun) {
    rs::testing::Harness h;
    const std::string cases[] = {
        nested(32),
        emitter("<key>emissionRate</key><real>1e30</real>"),
        emitter("<key>emissionRate</key><real>1e-45</real>"),
        // Found by fuzzing: so many a second that the counter stops counting down, of
        // particles that die at birth, once hung the frame.
        emitter(
            "<key>emissionRate</key><real>1e27</real><key>particleLifespan</key><real>0</real>"),
        emitter("<key>speed</key><real>3e38</real><key>gravityx</key><real>-3e38</real>"),
        emitter("<key>particleLifespan</key><real>3e38</real>"
                "<key>startParticleSize</key><real>3e38</real>"),
        emitter("<key>emitterType</key><integer>1</integer><key>maxRadius</key><real>3e38</real>"
                "<key>rotatePerSecond</key><real>3e38</real>"),
    };
    for (const std::string& xml : cases) {
        SCOPED_TRACE(xml);
        h.log().clear();
        auto scene = std::make_unique<Scene>();
        auto particles = std::make_unique<ParticleSystem>();
        ASSERT_TRUE(particles->loadDescription(xml, "extreme.plist"));
        ParticleSystem* p = scene->addChild(std::move(particles));
        Director::get().runWithScene(std::move(scene));
        h.frames(120);
        EXPECT_LE(p->particleCount(), 20u);
        EXPECT_EQ(h.log().lines().size(), 0u);
        Director::get().shutdown();
    }
}

// --- settings files ----------------------------------------------------------------------------

// Each damaged file: one warning naming it, the defaults, a store that saves again, and a
// damaged file that held something kept aside as it was.
TEST(BadSettingsFile, EachDamageGivesOneWarningAndTheDefaults) {
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;
        bool keptAside;
    };
    const auto text = [](std::string content) {
        return [content](const std::string& path) { rs::reliability::writeFile(path, content); };
    };
    std::string binary;
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 7919) % 256);
    std::string huge;
    while (huge.size() <= FileSettings::kMaxFileBytes) huge += "LEVEL_HSCORE_KEY=1\n";
    const Case cases[] = {
        {"empty", text(""), false},
        {"binary", text(binary), true},
        {"a picture", text(rs::reliability::readFile(ROWSHIFT_ASSET_DIR "/Ball_1.png")), true},
        {"UTF-16", text(std::string("\xff\xfeL\0=\0001\0", 8)), true},
        {"larger than 1 MiB", text(huge), true},
        {"8 GiB of nothing",
         [](const std::string& path) {
             const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
             EXPECT_EQ(::ftruncate(fd, 8ll << 30), 0);
             ::close(fd);
         },
         true},
        {"a fraction", text("LEVEL_HSCORE_KEY=12.5\n"), true},
        {"hexadecimal", text("LEVEL_HSCORE_KEY=0x10\n"), true},
        {"two numbers", text("LEVEL_HSCORE_KEY=1 2\n"), true},
        {"no number", text("LEVEL_HSCORE_KEY=\n"), true},
        {"one past the largest int", text("LEVEL_HSCORE_KEY=2147483648\n"), true},
        {"one below the smallest int", text("LEVEL_HSCORE_KEY=-2147483649\n"), true},
        // Opening a FIFO for reading waits for a writer: the game would never start.
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rs::reliability::TempFolder folder;
        const std::string path = folder.file("settings.txt");
        c.make(path);
        struct stat before {};
        ::lstat(path.c_str(), &before);
        rs::testing::LogCapture log;
        FileSettings s(path);
        EXPECT_EQ(s.getInt("LEVEL_HSCORE_KEY", -7), -7);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, LogLevel::Warn);
        EXPECT_EQ(log.count(path), 1);
        EXPECT_EQ(!s.keptAsidePath().empty(), c.keptAside);
        if (c.keptAside && !s.keptAsidePath().empty()) {
            struct stat aside {};
            ASSERT_EQ(::lstat(s.keptAsidePath().c_str(), &aside), 0);
            EXPECT_EQ(aside.st_ino, before.st_ino) << "not the same file";
            EXPECT_EQ(aside.st_size, before.st_size);
        }
        s.setInt("LEVEL_HSCORE_KEY", 3);
        EXPECT_TRUE(s.flush());
        EXPECT_EQ(FileSettings(path).getInt("LEVEL_HSCORE_KEY", 0), 3);
    }
}

}  // namespace
}  // namespace rs::game::testing
