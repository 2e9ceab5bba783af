/*
 * Drives the menu through a headless harness and checks what it builds, how its title and buttons
 * move, and what touches and the back key do. Each test calls start() or startAtRest(), steps
 * whole frames of 1/60 s, sends input in pixels or layer points, then reads the menu's fields and
 * the recorded audio, log and host calls. Expected places are design coordinates turned into
 * points by dp(). The global MUSIC flag is shared state: the fixture sets it to 1 before each
 * test, and both the menu and the tests change it. Frame counts are cumulative, so inserting a
 * step shifts every later check in that test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/events.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/transition.h"
#include "game/app/globals.h"
#include "game/host/ad_call_jni.h"
#include "game/menu/hello_world.h"
#include "game/puzzle/play_screen.h"
#include "tests/menu/menu_fixture.h"

namespace rs::menu_test {
namespace {

using SpriteField = Sprite* HelloWorld::*;

// One sprite the menu must build. The member pointer lets the table exist before any menu does;
// each test applies it to its own menu.
struct ExpectedNode {
    const char* name;
    SpriteField field;
    const char* file;
    // Design coordinates, passed through dp() before comparison. An x of 1152 becomes 864 points,
    // beyond the 576-point visible width, so that sprite starts off screen.
    float x;
    float y;
    int z;
};

// Creation order is drawing order among equal z-orders.
const std::vector<ExpectedNode> kNodes = {
    {"Menu_Background", &HelloWorld::Menu_Background, "Mainscreen_BG.png", 384, 512, 0},
    {"Title_Sprite", &HelloWorld::Title_Sprite, "title.png", 384, 1724, 0},
    {"Play_Btn", &HelloWorld::Play_Btn, "Play_BTN.png", 1152, 400, 5},
    {"Sound_Btn", &HelloWorld::Sound_Btn, "sound_on.png", 284, -964, 5},
    {"Rank_Btn", &HelloWorld::Rank_Btn, "Rank_BTN.png", 484, -964, 5},
    {"Intro_Board", &HelloWorld::Intro_Board, "Intro_Board.png", 1152, 512, 10},
    {"Intro_Panel_Right", &HelloWorld::Intro_Panel_Right, "Intro_Panel.png", 1348, 554, 10},
    {"Intro_Panel_Left", &HelloWorld::Intro_Panel_Left, "Intro_Panel.png", 948, 554, 10},
    {"Intro_Jelly_Right", &HelloWorld::Intro_Jelly_Right, "Intro_Jelly2.png", 1348, 615, 10},
    {"Intro_Jelly_Left", &HelloWorld::Intro_Jelly_Left, "Intro_Jelly1.png", 948, 554, 10},
    {"Intro_Back_Btn", &HelloWorld::Intro_Back_Btn, "Intro_back.png", 1408, 820, 10},
};

// Multiplies in double and rounds to float once, because the scales are compared exactly. 0.9f *
// 0.75f worked out in float could differ in the last bit from the same product taken in double.
float narrowed(double product) {
    return static_cast<float>(product);
}

TEST_F(MenuTest, SetUpBuildsTheNodesInPlaceAndOrder) {
    ASSERT_TRUE(start());
    EXPECT_TRUE(menu->Menu_Active);
    EXPECT_FALSE(menu->Back_Armed);
    // 1080 x 1920 pixels at 1.875 pixels per point give 576 x 1024 points.
    EXPECT_EQ(menu->Visible_Size, (Size{576, 1024}));
    EXPECT_EQ(menu->Scale_X, kScaleX);
    EXPECT_EQ(menu->Scale_Y, kScaleY);
    // The whole line is matched, so its spelling and the six decimals are part of what is pinned.
    EXPECT_EQ(h.log().countExact("visiablesize x: 576.000000 y: 1024.000000"), 1);
    EXPECT_EQ(menu->parent(), h.director().runningScene());
    EXPECT_EQ(h.director().runningScene()->childCount(), 1u);

    for (const auto& want : kNodes) {
        SCOPED_TRACE(want.name);
        Sprite* node = menu->*want.field;
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->parent(), menu);
        EXPECT_EQ(node->picture(), want.file);
        EXPECT_EQ(node->position(), dp(want.x, want.y));
        EXPECT_EQ(node->scaleX(), kScaleX);
        EXPECT_EQ(node->scaleY(), kScaleY);
        EXPECT_EQ(node->localZOrder(), want.z);
        // Only the back button starts transparent; the other introduction sprites are opaque and
        // merely stand off screen.
        EXPECT_EQ(node->opacity(), node == menu->Intro_Back_Btn ? 0 : 255);
    }
    // Both panels show the same picture, so the file name alone cannot tell the two fields apart.
    EXPECT_NE(menu->Intro_Panel_Left, menu->Intro_Panel_Right);

    ASSERT_NE(menu->Snow_Particles, nullptr);
    EXPECT_EQ(menu->Snow_Particles->parent(), menu);
    EXPECT_EQ(menu->Snow_Particles->position(), dp(384, 1024));
    EXPECT_EQ(menu->Snow_Particles->scaleX(), kScaleX);
    EXPECT_EQ(menu->Snow_Particles->scaleY(), kScaleY);
    EXPECT_EQ(menu->Snow_Particles->localZOrder(), 1);

    // Snow in front of the background and title, behind the buttons; the introduction on top.
    const std::vector<Node*> expected = {
        menu->Menu_Background,   menu->Title_Sprite,      menu->Snow_Particles,
        menu->Play_Btn,          menu->Sound_Btn,         menu->Rank_Btn,
        menu->Intro_Board,       menu->Intro_Panel_Right, menu->Intro_Panel_Left,
        menu->Intro_Jelly_Right, menu->Intro_Jelly_Left,  menu->Intro_Back_Btn,
    };
    // Comparing the whole list also catches an extra, missing or doubled child, which the checks
    // on single nodes would let through. Snow has z-order 1, so it falls between the sprites at 0
    // and the buttons at 5.
    EXPECT_EQ(menu->children(), expected);
}

// failNextSetUps(1) makes one layer set-up fail and is then spent, so it is armed again before
// each factory call. The fixture's TearDown resets it to 0, so a failure left over cannot reach
// the next test.
TEST_F(MenuTest, FactoriesGiveNothingWhenTheLayerSetUpFails) {
    Layer::failNextSetUps(1);
    EXPECT_EQ(HelloWorld::make(), nullptr);

    Layer::failNextSetUps(1);
    // Cleared so that the error line found below can only come from makeScene(), not from the
    // make() call before it.
    h.log().clear();
    EXPECT_EQ(HelloWorld::makeScene(), nullptr);
    const auto& lines = h.log().lines();
    // Only the level and the tag are required; the wording of the message is free to change.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const auto& line) {
        return line.level == LogLevel::Error && line.tag == game::kLogTag;
    }));

    // The failure was used up: the next menu builds.
    EXPECT_NE(HelloWorld::makeScene(), nullptr);
}

// Follows three overlapping movements of the title by sampling chosen frames. The drop ends at
// frame 90, the rocking repeats every 60 frames and the pulse every 90. At frame 600 the rocking
// is at the end of its tenth round, at -2, while the pulse is 60 frames into its seventh, at its
// smallest.
TEST_F(MenuTest, TitleDropsInPulsesAndRocks) {
    ASSERT_TRUE(start());
    Sprite* title = menu->Title_Sprite;
    const Vec2 rest = dp(384, 700);
    const float pulsedX = narrowed(0.95 * kScaleX);
    const float pulsedY = narrowed(0.95 * kScaleY);

    // Frames count from start(). An empty optional means the value is in mid-movement at that
    // frame and is not checked.
    struct Row {
        int frame;
        std::optional<float> rotation;
        std::optional<std::pair<float, float>> scale;
        bool landed;
    };
    // A repeating round hands the time past its end to the next round, so at a round's end
    // the value may already have moved on by a hair.
    constexpr float kRoundSlack = 1e-3f;
    // The drop takes 1.5 s and overshoots before it settles; rotation swings every 0.5 s; the pulse
    // is 1.0 s down and 0.5 s back, without end.
    const std::vector<Row> rows = {
        {30, 2.0f, std::nullopt, false},
        {60, -2.0f, std::pair{pulsedX, pulsedY}, false},
        {89, std::nullopt, std::nullopt, false},
        {90, 2.0f, std::pair{kScaleX, kScaleY}, true},
        {120, -2.0f, std::nullopt, true},
        {150, 2.0f, std::pair{pulsedX, pulsedY}, true},
        {180, -2.0f, std::pair{kScaleX, kScaleY}, true},
        {600, -2.0f, std::pair{pulsedX, pulsedY}, true},
    };
    int frame = 0;
    for (const auto& row : rows) {
        h.frames(row.frame - frame);
        frame = row.frame;
        SCOPED_TRACE(frame);
        // Frame 60 is 1.0 s into the 1.5 s drop. The title comes from above, so overshooting means
        // standing below the resting height here.
        if (frame == 60) {
            EXPECT_LT(title->positionY(), rest.y) << "the drop overshoots";
        }
        if (row.rotation) {
            EXPECT_NEAR(title->rotation(), *row.rotation, kRoundSlack);
        }
        if (row.scale) {
            EXPECT_NEAR(title->scaleX(), row.scale->first, kRoundSlack);
            EXPECT_NEAR(title->scaleY(), row.scale->second, kRoundSlack);
        }
        // Compared exactly, unlike rotation and scale: the drop runs once, so no time spills into
        // a following round.
        if (row.landed) {
            EXPECT_EQ(title->position(), rest);
        } else {
            EXPECT_NE(title->position(), rest);
        }
    }
}

// Two slides start together at frame 30. Play takes 60 frames and lands at frame 90; Rank and
// Sound take 120 and land at 150. Each landing is checked one frame before and on the frame
// itself, so a change of duration by a single frame shows.
TEST_F(MenuTest, ButtonsSlideInHalfASecondAfterSetUp) {
    ASSERT_TRUE(start());
    h.frames(30);  // load_btn_1 runs in this frame; its moves start with the next one
    EXPECT_EQ(menu->Play_Btn->position(), dp(1152, 400));
    EXPECT_EQ(menu->Rank_Btn->position(), dp(484, -964));
    EXPECT_EQ(menu->Sound_Btn->position(), dp(284, -964));
    h.frames(1);
    EXPECT_NE(menu->Play_Btn->position(), dp(1152, 400));
    EXPECT_NE(menu->Rank_Btn->position(), dp(484, -964));

    // 30 + 1 + 39 = 70, which is 40 of the slide's 60 frames. Play comes from the right, so past
    // its place means a smaller x.
    h.frames(39);  // frame 70: two thirds of the way, the easing carries it past its place
    EXPECT_LT(menu->Play_Btn->positionX(), dp(384, 400).x) << "the slide overshoots";
    h.frames(19);  // frame 89
    EXPECT_NE(menu->Play_Btn->position(), dp(384, 400));
    h.frames(1);
    EXPECT_EQ(menu->Play_Btn->position(), dp(384, 400));

    h.frames(59);  // frame 149
    EXPECT_NE(menu->Rank_Btn->position(), dp(284, 60));
    h.frames(1);
    // They crossed on the way up: rank ends left, sound right.
    EXPECT_EQ(menu->Rank_Btn->position(), dp(284, 60));
    EXPECT_EQ(menu->Sound_Btn->position(), dp(484, 60));
    // Two more seconds show that the buttons stay where they landed.
    h.frames(120);
    EXPECT_EQ(menu->Play_Btn->position(), dp(384, 400));
    EXPECT_EQ(menu->Rank_Btn->position(), dp(284, 60));
    EXPECT_EQ(menu->Sound_Btn->position(), dp(484, 60));
}

// Touches the places where the buttons will rest while they still stand at their starting places.
// Menu_Active is true all along, so it is the hit test on the current position that turns the
// touches away, not the gate.
TEST_F(MenuTest, NoButtonActsDuringTheFirstHalfSecond) {
    ASSERT_TRUE(start());
    const std::vector<Vec2> restingPlaces = {dp(384, 400), dp(284, 60), dp(484, 60)};
    int frame = 0;
    // Frame 29 is the last one before the buttons are set moving at frame 30.
    for (int at : {0, 15, 29}) {
        h.frames(at - frame);
        frame = at;
        SCOPED_TRACE(frame);
        for (Vec2 p : restingPlaces) touch(p);
        EXPECT_EQ(clicks(), 0);
        EXPECT_EQ(MUSIC, 1);
        EXPECT_TRUE(menu->Menu_Active);
        EXPECT_FALSE(menu->isScheduled("Intro_method"));
        EXPECT_FALSE(h.director().isSceneChangePending());
    }
    // The same touch works once the button has arrived.
    h.frames(160);
    // Frame 29 + 160 = 189, well after the sound button's landing at frame 150.
    touch(dp(484, 60));
    EXPECT_EQ(MUSIC, 0);
    EXPECT_EQ(clicks(), 1);
}

TEST_F(MenuTest, SoundButtonTwiceRestoresPictureAndMusic) {
    ASSERT_TRUE(startAtRest());
    ASSERT_EQ(h.audio().musicState(), MusicState::Playing);

    touch(menu->Sound_Btn);
    EXPECT_EQ(MUSIC, 0);
    EXPECT_EQ(menu->Sound_Btn->picture(), "sound_off.png");
    EXPECT_EQ(h.audio().musicState(), MusicState::Paused);
    EXPECT_EQ(h.audio().calls().back(), RecordingAudio::Call::PauseMusic);
    EXPECT_EQ(clicks(), 1);  // decided while sound was still on

    // The press: 0.2 s down to 0.9 of the scale, 0.2 s back.
    h.frames(12);
    // 0.2 s is 12 frames. Both ends of the press are compared exactly, so the frame counts must
    // match its length.
    EXPECT_EQ(menu->Sound_Btn->scaleX(), narrowed(0.9 * kScaleX));
    EXPECT_EQ(menu->Sound_Btn->scaleY(), narrowed(0.9 * kScaleY));
    h.frames(12);
    EXPECT_EQ(menu->Sound_Btn->scaleX(), kScaleX);
    EXPECT_EQ(menu->Sound_Btn->scaleY(), kScaleY);

    // The press has run its full 24 frames, so this touch meets a button back at its normal scale.
    touch(menu->Sound_Btn);
    EXPECT_EQ(MUSIC, 1);
    EXPECT_EQ(menu->Sound_Btn->picture(), "sound_on.png");
    EXPECT_EQ(h.audio().musicState(), MusicState::Playing);
    EXPECT_EQ(h.audio().calls().back(), RecordingAudio::Call::ResumeMusic);
    EXPECT_EQ(clicks(), 1);  // switching on is silent
    EXPECT_TRUE(menu->Menu_Active);
}

// The sound flag a menu is built under and what must follow: the button's picture, the last audio
// call and the resulting music state.
struct SoundStateCase {
    int music;
    const char* picture;
    RecordingAudio::Call call;
    MusicState state;
};

// GoogleTest finds this by argument type and prints it in failure messages; otherwise it would
// dump the struct's bytes.
void PrintTo(const SoundStateCase& c, std::ostream* os) {
    *os << "MUSIC " << c.music;
}

class MenuSoundStateTest : public MenuTest, public ::testing::WithParamInterface<SoundStateCase> {};

TEST_P(MenuSoundStateTest, NewMenuFollowsTheSoundFlag) {
    // Must come after SetUp, which sets the flag to 1, and before start(), because the menu reads
    // the flag while it is being built.
    MUSIC = GetParam().music;
    ASSERT_TRUE(start());
    EXPECT_EQ(menu->Sound_Btn->picture(), GetParam().picture);
    // With sound on the music is already playing from SetUp, yet the menu still has to issue a
    // resume. With sound off, the pause is what stops that music.
    EXPECT_EQ(h.audio().calls().back(), GetParam().call);
    EXPECT_EQ(h.audio().musicState(), GetParam().state);
    EXPECT_EQ(MUSIC, GetParam().music);
}

// The suffixes become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Menu, MenuSoundStateTest,
    ::testing::Values(
        SoundStateCase{1, "sound_on.png", RecordingAudio::Call::ResumeMusic, MusicState::Playing},
        SoundStateCase{0, "sound_off.png", RecordingAudio::Call::PauseMusic, MusicState::Paused}),
    [](const auto& c) { return std::string(c.param.music == 1 ? "SoundOn" : "SoundOff"); });

enum class Button { Play, Sound, Rank, Back };

// One touch: the button, the value MUSIC holds at that moment, and the number of new clicks
// expected from it.
struct ClickCase {
    const char* name;
    Button button;
    int music;
    int clicks;
};

void PrintTo(const ClickCase& c, std::ostream* os) {
    *os << c.name;
}

class MenuClickTest : public MenuTest, public ::testing::WithParamInterface<ClickCase> {};

// A click needs sound on at the moment of the touch; each case also checks that the touch hit.
TEST_P(MenuClickTest, ClickFollowsTheSoundFlag) {
    const ClickCase& c = GetParam();
    ASSERT_TRUE(startAtRest());
    // The back button answers only once the introduction has armed it. Rank opens the
    // introduction, and 200 frames are enough for the arming. This runs with sound still on and
    // causes a click of its own.
    if (c.button == Button::Back) {
        touch(menu->Rank_Btn);
        h.frames(200);
        ASSERT_TRUE(menu->Back_Armed);
    }
    h.audio().takeNewEffects();
    // Counted after the approach above, so that Rank's own click is not charged to the back
    // button.
    const int before = clicks();
    MUSIC = c.music;

    // Each branch checks an effect that happens whether sound is on or off. Without it, a touch
    // that missed the button would pass every case expecting zero clicks.
    switch (c.button) {
        case Button::Play:
            touch(menu->Play_Btn);
            EXPECT_TRUE(h.director().isSceneChangePending());
            break;
        case Button::Sound:
            touch(menu->Sound_Btn);
            // The flag flips between 1 and 0, whichever it was.
            EXPECT_EQ(MUSIC, 1 - c.music);
            break;
        case Button::Rank:
            touch(menu->Rank_Btn);
            EXPECT_FALSE(menu->Menu_Active);
            break;
        case Button::Back:
            touch(menu->Intro_Back_Btn);
            EXPECT_FALSE(menu->Back_Armed);
            EXPECT_TRUE(menu->isScheduled("Intro_out"));
            break;
    }
    // For the sound button, on gives one click and off gives none, which shows the flag is read
    // before the touch flips it.
    EXPECT_EQ(clicks() - before, c.clicks);
    if (c.clicks > 0) {
        const auto& e = h.audio().effects().back();
        EXPECT_EQ(e.file, "Button.mp3");
        EXPECT_FALSE(e.loop);
        EXPECT_EQ(e.pitch, 1.0f);
        EXPECT_EQ(e.pan, 0.0f);
        EXPECT_EQ(e.gain, 1.0f);
    }
}

// Every button appears once with sound on and once with it off.
INSTANTIATE_TEST_SUITE_P(Menu, MenuClickTest,
                         ::testing::Values(ClickCase{"PlayOn", Button::Play, 1, 1},
                                           ClickCase{"PlayOff", Button::Play, 0, 0},
                                           ClickCase{"SoundOn", Button::Sound, 1, 1},
                                           ClickCase{"SoundOff", Button::Sound, 0, 0},
                                           ClickCase{"RankOn", Button::Rank, 1, 1},
                                           ClickCase{"RankOff", Button::Rank, 0, 0},
                                           ClickCase{"BackOn", Button::Back, 1, 1},
                                           ClickCase{"BackOff", Button::Back, 0, 0}),
                         [](const auto& c) { return std::string(c.param.name); });

// Gives Rank and Sound tall pictures so that their boxes meet on the way up, which lets one touch
// land on both.
class MenuCrossingTest : public MenuTest {
protected:
    void SetUp() override {
        // The base set-up goes first, since it sets its own picture sizes and the starting MUSIC
        // value; the larger sizes are then laid on top.
        MenuTest::SetUp();
        // Narrower than their resting distance, tall enough to overlap on screen while rising;
        // the files the buttons show on this screen are the class's.
        for (const char* name : {"Rank_BTN.png", "sound_on.png", "sound_off.png"}) {
            // At scale 0.75 a width of 180 becomes 135, while the resting centres are 150 points
            // apart, which leaves a gap of 15 at rest.
            h.images().setSize(resolveAsset(assetRoot(), name), Size{180, 600});
        }
    }
};

// Steps frame by frame until the two boxes share a visible area, then touches its middle.
// Searching for the moment, rather than naming a frame, keeps the test independent of the easing
// curve.
TEST_F(MenuCrossingTest, TouchWhereRisingRankAndSoundOverlapActsOnBoth) {
    ASSERT_TRUE(start());
    h.frames(30);
    bool touched = false;
    for (int i = 0; i < 120 && !touched; ++i) {
        h.frames(1);
        const Rect r = menu->Rank_Btn->boundingBox();
        const Rect s = menu->Sound_Btn->boundingBox();
        // The shared area runs from the greatest lower edge to the smallest upper edge. Including
        // 0 and the visible size cuts off whatever lies off screen, where a finger could not
        // reach.
        const float minX = std::max({r.minX(), s.minX(), 0.0f});
        const float maxX = std::min({r.maxX(), s.maxX(), menu->Visible_Size.width});
        const float minY = std::max({r.minY(), s.minY(), 0.0f});
        const float maxY = std::min({r.maxY(), s.maxY(), menu->Visible_Size.height});
        // More than 4 points each way keeps the middle at least 2 points inside both boxes, so
        // rounding in the conversion to pixels cannot push the touch out. Boxes that do not meet
        // give a negative difference and fail here too.
        if (maxX - minX > 4.0f && maxY - minY > 4.0f) {
            touch(Vec2{(minX + maxX) / 2, (minY + maxY) / 2});
            touched = true;
        }
    }
    // Without this, a run in which the boxes never met would go on to report misleading failures
    // below.
    ASSERT_TRUE(touched) << "the rising buttons never overlapped on screen";

    EXPECT_EQ(MUSIC, 0);
    EXPECT_EQ(menu->Sound_Btn->picture(), "sound_off.png");
    EXPECT_FALSE(menu->Menu_Active);
    EXPECT_TRUE(menu->isScheduled("Intro_method"));
    // Sound was switched off before the rank test, so only the sound button clicked.
    EXPECT_EQ(clicks(), 1);
    h.frames(12);
    // Both presses reach their low point in the same frame, since one touch started them, and they
    // play while the buttons are still rising.
    EXPECT_EQ(menu->Sound_Btn->scaleX(), narrowed(0.9 * kScaleX));
    EXPECT_EQ(menu->Rank_Btn->scaleX(), narrowed(0.9 * kScaleX));

    // And at rest they stand apart.
    h.frames(150);
    const Rect r = menu->Rank_Btn->boundingBox();
    const Rect s = menu->Sound_Btn->boundingBox();
    EXPECT_LT(r.maxX(), s.minX());
}

TEST_F(MenuTest, PlayButtonFadesIntoANewPuzzleScreen) {
    ASSERT_TRUE(start());
    // Caught while still sliding in (two thirds of its way, on screen): the box is where the
    // button is now.
    h.frames(64);
    const Vec2 now = menu->Play_Btn->position();
    ASSERT_NE(now, dp(384, 400));
    ASSERT_LT(now.x, menu->Visible_Size.width);
    // Touches the button's present position, not its resting place. Its centre has been checked to
    // lie left of the screen's right edge, so the finger can reach it.
    touch(now);
    EXPECT_EQ(clicks(), 1);
    EXPECT_TRUE(h.director().isSceneChangePending());
    // Unlike Rank, Play leaves the menu's gate open.
    EXPECT_TRUE(menu->Menu_Active);

    // Taken before the next frame, when the fade replaces it as the running scene; it is needed to
    // recognise the fade's outgoing side.
    Scene* menuScene = h.director().runningScene();
    h.frames(1);
    auto* fade = dynamic_cast<FadeTransition*>(h.director().runningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->duration(), 0.5f);
    EXPECT_EQ(fade->outgoing(), menuScene);
    ASSERT_NE(fade->incoming(), nullptr);
    ASSERT_EQ(fade->incoming()->childCount(), 1u);
    EXPECT_NE(dynamic_cast<Play_Screen*>(fade->incoming()->children().front()), nullptr);

    // The press plays on while the menu fades out.
    h.frames(11);
    // 1 + 11 = 12 frames after the touch, the low point of the press. The 0.5 s fade lasts 30
    // frames, so it is still under way.
    EXPECT_EQ(menu->Play_Btn->scaleX(), narrowed(0.9 * kScaleX));

    // 52 frames after the touch, past the end of the fade, the puzzle scene itself must be running
    // and no longer the transition.
    h.frames(40);
    Scene* running = h.director().runningScene();
    ASSERT_NE(running, nullptr);
    EXPECT_FALSE(running->isTransition());
    ASSERT_EQ(running->childCount(), 1u);
    EXPECT_NE(dynamic_cast<Play_Screen*>(running->children().front()), nullptr);
}

TEST_F(MenuTest, PlayButtonKeepsTheMenuWhenThePuzzleCannotBeBuilt) {
    ASSERT_TRUE(startAtRest());
    Scene* menuScene = h.director().runningScene();
    // Armed only after the menu is built, so the failure falls on the layer the Play touch tries
    // to create.
    Layer::failNextSetUps(1);
    touch(menu->Play_Btn);
    // The click is heard even though the puzzle screen never comes.
    EXPECT_EQ(clicks(), 1);
    EXPECT_FALSE(h.director().isSceneChangePending());
    // One second is twice the length of the fade, enough to show that no scene change follows
    // late.
    h.frames(60);
    EXPECT_EQ(h.director().runningScene(), menuScene);
    EXPECT_TRUE(menu->Menu_Active);
    // The menu still answers.
    touch(menu->Sound_Btn);
    // Shows that the failed attempt did not leave the menu locked.
    EXPECT_EQ(MUSIC, 0);
}

// MUSIC outlives the menu that changed it. The second menu must take its picture and the music
// state from the flag and not switch sound back on.
TEST_F(MenuTest, BackToTheMenuWithSoundOffKeepsTheMusicPaused) {
    ASSERT_TRUE(startAtRest());
    touch(menu->Sound_Btn);
    ASSERT_EQ(MUSIC, 0);
    touch(menu->Play_Btn);
    h.frames(60);
    ASSERT_NE(dynamic_cast<Play_Screen*>(h.director().runningScene()->children().front()), nullptr);

    // The puzzle screen's ways home build a new menu scene.
    auto scene = HelloWorld::makeScene();
    ASSERT_NE(scene, nullptr);
    // Fetched before the scene is moved into the director; the layer stays at the same address
    // afterwards.
    auto* again = dynamic_cast<HelloWorld*>(scene->children().front());
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(h.director().replaceScene(std::move(scene)));
    h.frames(2);
    EXPECT_EQ(again->Sound_Btn->picture(), "sound_off.png");
    EXPECT_EQ(h.audio().musicState(), MusicState::Paused);
    EXPECT_EQ(h.audio().calls().back(), RecordingAudio::Call::PauseMusic);
}

TEST_F(MenuTest, EveryTouchEndIsLoggedInLayerPoints) {
    ASSERT_TRUE(startAtRest());
    h.log().clear();
    // (540, 960) pixels is the point (288, 512); (0, 0) pixels is the top left corner (0, 1024).
    h.down(540, 960);
    // Press, move and release each update the location, so it is read after every one of them.
    EXPECT_EQ(menu->Touch_Location, (Vec2{288, 512}));
    h.move(0, 0);
    EXPECT_EQ(menu->Touch_Location, (Vec2{0, 1024}));
    h.up(540, 960);
    EXPECT_EQ(menu->Touch_Location, (Vec2{288, 512}));
    // The press and the release are at the same point, so a count of one shows that the press does
    // not log.
    EXPECT_EQ(h.log().countExact("x==>288.000000,y==>512.000000"), 1);
    const auto& lines = h.log().lines();
    const auto it = std::find_if(lines.begin(), lines.end(), [](const auto& line) {
        return line.message == "x==>288.000000,y==>512.000000";
    });
    ASSERT_NE(it, lines.end());
    EXPECT_EQ(it->level, LogLevel::Debug);
    EXPECT_EQ(it->tag, game::kLogTag);

    // A touch on nothing is claimed all the same, so its end is logged too.
    h.tap(Vec2{10, 1000});
    // One line from the release above and one from this tap; the move and the presses added none.
    EXPECT_EQ(h.log().count("x==>"), 2);
}

TEST_F(MenuTest, OnlyTheBackKeyGoesToTheHost) {
    ASSERT_TRUE(startAtRest());
    Scene* menuScene = h.director().runningScene();
    // takeCalls() hands over the recorded host calls and empties the list. Calling it here drops
    // whatever start-up left, so the checks below see only calls caused by the keys.
    AdCall_Jni::takeCalls();

    for (int code : {0, 4, 5, 7, 66, 82}) {
        SCOPED_TRACE(code);
        h.key(code);
        EXPECT_TRUE(AdCall_Jni::takeCalls().empty());
    }
    h.key(kKeyBack);
    // Comparing the whole list also rules out a second call for the same key press.
    EXPECT_EQ(AdCall_Jni::takeCalls(), std::vector<std::string>{"BackButtonClicked"});

    // The menu itself stays as it was.
    h.frames(30);
    EXPECT_EQ(h.director().runningScene(), menuScene);
    EXPECT_FALSE(h.director().isSceneChangePending());
    EXPECT_TRUE(menu->Menu_Active);
    EXPECT_FALSE(menu->Back_Armed);
    EXPECT_EQ(clicks(), 0);
}

}  // namespace
}  // namespace rs::menu_test
