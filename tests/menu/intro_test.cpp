#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/app/globals.h"
#include "game/menu/hello_world.h"
#include "tests/menu/menu_fixture.h"

namespace rs::menu_test {
namespace {

using SpriteField = Sprite* HelloWorld::*;

struct Place {
    const char* name;
    SpriteField node;
    Vec2 at;  // layer points
};

// A design place pushed 768 points to the right, unscaled, as the slide-out does.
Vec2 pushed(float x, float y) {
    return dp(x, y) + Vec2{768.0f, 0.0f};
}

#define PLACE(field, point)               \
    Place {                               \
#field, &HelloWorld::field, point \
    }

const std::vector<Place> kWaiting = {
    PLACE(Intro_Board, dp(1152, 512)),       PLACE(Intro_Back_Btn, dp(1408, 820)),
    PLACE(Intro_Panel_Right, dp(1348, 554)), PLACE(Intro_Jelly_Right, dp(1348, 615)),
    PLACE(Intro_Panel_Left, dp(948, 554)),   PLACE(Intro_Jelly_Left, dp(948, 554)),
};
const std::vector<Place> kSlidIn = {
    PLACE(Intro_Board, dp(384, 512)),       PLACE(Intro_Back_Btn, dp(640, 820)),
    PLACE(Intro_Panel_Right, dp(580, 554)), PLACE(Intro_Jelly_Right, dp(580, 615)),
    PLACE(Intro_Panel_Left, dp(180, 554)),  PLACE(Intro_Jelly_Left, dp(180, 554)),
};
const std::vector<Place> kDemonstrated = {
    PLACE(Intro_Board, dp(384, 512)),       PLACE(Intro_Back_Btn, dp(640, 820)),
    PLACE(Intro_Panel_Right, dp(580, 614)), PLACE(Intro_Jelly_Right, dp(490, 675)),
    PLACE(Intro_Panel_Left, dp(180, 494)),  PLACE(Intro_Jelly_Left, dp(270, 494)),
};
const std::vector<Place> kSlidOut = {
    PLACE(Intro_Board, dp(1152, 512)),          PLACE(Intro_Back_Btn, dp(1418, 850)),
    PLACE(Intro_Panel_Right, pushed(580, 614)), PLACE(Intro_Jelly_Right, pushed(490, 675)),
    PLACE(Intro_Panel_Left, pushed(180, 494)),  PLACE(Intro_Jelly_Left, pushed(270, 494)),
};

// One row of the timeline: frames (of 1/60 s) after the touch, the two gates, nodes that stand
// exactly at a place, nodes that have left (or not yet reached) a place, opacities, and nodes
// that reach a place in a frame where a chained move of theirs already starts (so they may
// stand a hair past it).
struct Row {
    int frame;
    bool menuActive;
    bool backArmed;
    std::vector<Place> at;
    std::vector<Place> notAt;
    std::optional<int> backOpacity;
    std::optional<int> menuOpacity;
    std::vector<Place> near = {};
};

// From the touch on the rank button (t0). Intro_method runs at frame 6 (t0 + 0.1),
// Intro_back_method at 126 (t0 + 2.1), Intro_back_touch at 186 (t0 + 3.1).
const std::vector<Row> kOpening = {
    {0, false, false, kWaiting, {}, 0, 255},
    {6, false, false, kWaiting, {}, 0, 255},
    {7, false, false, {}, kWaiting, 0, std::nullopt},
    {65, false, false, {}, kSlidIn, 0, std::nullopt},
    {66, false, false, kSlidIn, {}, 0, 0},
    {126, false, false, kSlidIn, {}, 0, 0},
    {127,
     false,
     false,
     {PLACE(Intro_Board, dp(384, 512)), PLACE(Intro_Panel_Left, dp(180, 554)),
      PLACE(Intro_Jelly_Left, dp(180, 554))},
     {PLACE(Intro_Panel_Right, dp(580, 554)), PLACE(Intro_Jelly_Right, dp(580, 615))},
     std::nullopt,
     0},
    {155,
     false,
     false,
     {},
     {PLACE(Intro_Panel_Right, dp(580, 614)), PLACE(Intro_Jelly_Right, dp(580, 675))},
     std::nullopt,
     0},
    {156,
     false,
     false,
     {PLACE(Intro_Panel_Right, dp(580, 614)), PLACE(Intro_Panel_Left, dp(180, 554)),
      PLACE(Intro_Jelly_Left, dp(180, 554))},
     {},
     std::nullopt,
     0,
     {PLACE(Intro_Jelly_Right, dp(580, 675))}},
    {185,
     false,
     false,
     {PLACE(Intro_Panel_Right, dp(580, 614)), PLACE(Intro_Panel_Left, dp(180, 554))},
     {PLACE(Intro_Jelly_Right, dp(490, 675))},
     std::nullopt,
     0},
    {186,
     false,
     true,
     {PLACE(Intro_Board, dp(384, 512)), PLACE(Intro_Back_Btn, dp(640, 820)),
      PLACE(Intro_Panel_Right, dp(580, 614)), PLACE(Intro_Jelly_Right, dp(490, 675)),
      PLACE(Intro_Panel_Left, dp(180, 554)), PLACE(Intro_Jelly_Left, dp(180, 554))},
     {},
     255,
     0},
    {187,
     false,
     true,
     {},
     {PLACE(Intro_Panel_Left, dp(180, 554)), PLACE(Intro_Jelly_Left, dp(180, 554))},
     255,
     0},
    {215,
     false,
     true,
     {},
     {PLACE(Intro_Panel_Left, dp(180, 494)), PLACE(Intro_Jelly_Left, dp(180, 494))},
     255,
     0},
    {216,
     false,
     true,
     {PLACE(Intro_Panel_Left, dp(180, 494))},
     {PLACE(Intro_Jelly_Left, dp(270, 494))},
     255,
     0,
     {PLACE(Intro_Jelly_Left, dp(180, 494))}},
    {245, false, true, {}, {PLACE(Intro_Jelly_Left, dp(270, 494))}, 255, 0},
    {246, false, true, kDemonstrated, {}, 255, 0},
    // Nothing repeats and nothing times out.
    {600, false, true, kDemonstrated, {}, 255, 0},
};

// From the touch on the back button (t1). Intro_out runs at frame 6 (t1 + 0.1), Intro_release
// at 78 (t1 + 1.3).
const std::vector<Row> kClosing = {
    {0, false, false, kDemonstrated, {}, 255, 0},
    {6, false, false, kDemonstrated, {}, 255, 0},
    {7, false, false, {}, kDemonstrated, std::nullopt, std::nullopt},
    {65, false, false, {}, kSlidOut, std::nullopt, std::nullopt},
    {66, false, false, kSlidOut, {}, 0, 255},
    {77, false, false, kSlidOut, {}, 0, 255},
    {78, true, false, kWaiting, {}, 0, 255},
    {200, true, false, kWaiting, {}, 0, 255},
};

#undef PLACE

class IntroTest : public MenuTest {
protected:
    /// Steps to each row's frame (counted from now) and checks it.
    void follow(const std::vector<Row>& rows, const char* phase) {
        int frame = 0;
        for (const Row& row : rows) {
            h.frames(row.frame - frame);
            frame = row.frame;
            SCOPED_TRACE(std::string(phase) + " frame " + std::to_string(frame));
            EXPECT_EQ(menu->Menu_Active, row.menuActive);
            EXPECT_EQ(menu->Back_Armed, row.backArmed);
            for (const Place& p : row.at) {
                EXPECT_EQ((menu->*p.node)->position(), p.at) << p.name;
            }
            for (const Place& p : row.notAt) {
                EXPECT_NE((menu->*p.node)->position(), p.at) << p.name;
            }
            for (const Place& p : row.near) {
                EXPECT_NEAR((menu->*p.node)->positionX(), p.at.x, 0.01f) << p.name;
                EXPECT_NEAR((menu->*p.node)->positionY(), p.at.y, 0.01f) << p.name;
            }
            if (row.backOpacity) {
                EXPECT_EQ(menu->Intro_Back_Btn->opacity(), *row.backOpacity);
            }
            if (row.menuOpacity) {
                EXPECT_EQ(menu->Play_Btn->opacity(), *row.menuOpacity);
                EXPECT_EQ(menu->Rank_Btn->opacity(), *row.menuOpacity);
                EXPECT_EQ(menu->Sound_Btn->opacity(), *row.menuOpacity);
            }
        }
    }

    void touchMenuButtons() {
        touch(menu->Play_Btn);
        touch(menu->Sound_Btn);
        touch(menu->Rank_Btn);
    }
};

TEST_F(IntroTest, FollowsItsTimelineAndASecondPassLooksTheSame) {
    ASSERT_TRUE(startAtRest());
    for (const char* pass : {"first", "second"}) {
        SCOPED_TRACE(pass);
        touch(menu->Rank_Btn);
        follow(kOpening, "opening");
        touch(menu->Intro_Back_Btn);
        follow(kClosing, "closing");
    }
    EXPECT_EQ(clicks(), 4);
    EXPECT_EQ(MUSIC, 1);
}

TEST_F(IntroTest, BackButtonDoesNothingBeforeItIsArmed) {
    ASSERT_TRUE(startAtRest());
    touch(menu->Rank_Btn);
    const int clicksAfterRank = clicks();
    int frame = 0;
    // Slid in but transparent, fading in, and the frame before arming.
    for (int at : {66, 130, 185}) {
        h.frames(at - frame);
        frame = at;
        SCOPED_TRACE(frame);
        touch(menu->Intro_Back_Btn);
        EXPECT_EQ(clicks(), clicksAfterRank);
        EXPECT_FALSE(menu->Back_Armed);
        EXPECT_FALSE(menu->isScheduled("Intro_out"));
    }
    // The demonstration is undisturbed and the button arms on time.
    h.frames(1);
    EXPECT_TRUE(menu->Back_Armed);
    h.frames(60);
    for (const Place& p : kDemonstrated) {
        EXPECT_EQ((menu->*p.node)->position(), p.at) << p.name;
    }
}

TEST_F(IntroTest, ClosingAtTheArmingMomentCutsTheLeftSideShort) {
    ASSERT_TRUE(startAtRest());
    touch(menu->Rank_Btn);
    h.frames(186);
    ASSERT_TRUE(menu->Back_Armed);
    touch(menu->Intro_Back_Btn);
    ASSERT_FALSE(menu->Back_Armed);

    // Intro_out runs after this frame's moves: the left panel and jelly have just begun to sink.
    h.frames(6);
    const Vec2 panel = menu->Intro_Panel_Left->position();
    const Vec2 jelly = menu->Intro_Jelly_Left->position();
    EXPECT_EQ(panel.x, dp(180, 0).x);
    EXPECT_GT(panel.y, 494.0f);
    EXPECT_LT(panel.y, 554.0f);
    EXPECT_EQ(jelly.x, dp(180, 0).x);
    EXPECT_GT(jelly.y, 494.0f);
    EXPECT_LT(jelly.y, 554.0f);
    // Their pending moves are dropped, not merely outrun: only the slide-out is left on them.
    for (Sprite* node : {menu->Intro_Panel_Left, menu->Intro_Jelly_Left, menu->Intro_Panel_Right,
                         menu->Intro_Jelly_Right}) {
        EXPECT_EQ(node->runningActionCount(), 1u);
    }

    h.frames(60);
    EXPECT_EQ(menu->Intro_Panel_Left->position(), panel + (Vec2{768, 0}));
    EXPECT_EQ(menu->Intro_Jelly_Left->position(), jelly + (Vec2{768, 0}));
    EXPECT_EQ(menu->Intro_Jelly_Right->position(), pushed(490, 675));
    // The cancelled sink and slide never come back.
    h.frames(11);
    EXPECT_EQ(menu->Intro_Panel_Left->position(), panel + (Vec2{768, 0}));
    EXPECT_EQ(menu->Intro_Jelly_Left->position(), jelly + (Vec2{768, 0}));
    EXPECT_FALSE(menu->Menu_Active);
    h.frames(1);
    EXPECT_TRUE(menu->Menu_Active);
    for (const Place& p : kWaiting) {
        EXPECT_EQ((menu->*p.node)->position(), p.at) << p.name;
    }
    EXPECT_EQ(menu->Intro_Back_Btn->opacity(), 0);
}

TEST_F(IntroTest, MenuButtonsAreIgnoredWhileTheIntroductionRuns) {
    ASSERT_TRUE(startAtRest());
    touch(menu->Rank_Btn);
    const int clicksAfterRank = clicks();
    int frame = 0;
    // Opening, faded out, armed and showing, then closing until just before the release.
    for (int at : {3, 70, 250}) {
        h.frames(at - frame);
        frame = at;
        SCOPED_TRACE(frame);
        touchMenuButtons();
        EXPECT_EQ(clicks(), clicksAfterRank);
        EXPECT_EQ(MUSIC, 1);
        EXPECT_EQ(menu->Sound_Btn->picture(), "sound_on.png");
        EXPECT_FALSE(h.director().isSceneChangePending());
        EXPECT_FALSE(menu->Menu_Active);
    }
    EXPECT_TRUE(menu->Back_Armed);
    EXPECT_FALSE(menu->isScheduled("Intro_method"));

    touch(menu->Intro_Back_Btn);
    h.frames(77);
    touchMenuButtons();
    EXPECT_EQ(clicks(), clicksAfterRank + 1);
    EXPECT_EQ(MUSIC, 1);
    EXPECT_FALSE(h.director().isSceneChangePending());

    // Released: the buttons answer again.
    h.frames(1);
    ASSERT_TRUE(menu->Menu_Active);
    touch(menu->Sound_Btn);
    EXPECT_EQ(MUSIC, 0);
}

}  // namespace
}  // namespace rs::menu_test
