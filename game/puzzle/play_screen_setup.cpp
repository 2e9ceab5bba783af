/*
 * Builds the puzzle screen and leaves it waiting for a first tap. makeScene asks make for the
 * layer, make runs setUp, and a failure comes back through both as null, which callers must
 * expect. In setUp the order matters: coordinate tables and flags first, then the visible size and
 * scales, which the sprite and label helpers and screenPoint depend on, then the pieces
 * themselves, and last the touch listener and per-frame update.
 */
#include <memory>

#include "engine/director.h"
#include "engine/log.h"
#include "game/app/design.h"
#include "game/app/globals.h"
#include "game/puzzle/deal.h"
#include "game/puzzle/play_screen.h"

namespace {

constexpr const char* kFont = "Perfectly Together.otf";
constexpr rs::Color3 kBlack{0, 0, 0};
constexpr rs::Color3 kWhite{255, 255, 255};

}  // namespace

std::unique_ptr<rs::Scene> Play_Screen::makeScene() {
    auto scene = std::make_unique<rs::Scene>();
    std::unique_ptr<Play_Screen> layer = make();
    if (!layer) {
        RS_LOGE(rs::game::kLogTag, "Play_Screen: the puzzle screen could not be built");
        return nullptr;
    }
    scene->addChild(std::move(layer), 0);
    return scene;
}

std::unique_ptr<Play_Screen> Play_Screen::make() {
    auto screen = std::make_unique<Play_Screen>();
    if (!screen->setUp()) return nullptr;
    return screen;
}

Play_Screen::~Play_Screen() = default;

// Scales design coordinates by Visible_Size, so its results mean nothing until setUp has read that
// size from the director.
rs::Vec2 Play_Screen::screenPoint(int designX, int designY) const {
    return rs::game::screenPoint(Visible_Size, static_cast<float>(designX),
                                 static_cast<float>(designY));
}

// Takes a slot index from 0 to 34. Index 9 is position 2 in row 2, giving x = 284 and y = 500;
// index 13 is position 6 in the same row and takes x = 718.
rs::Vec2 Play_Screen::slotPoint(int index) const {
    const int position = rs::game::rules::positionOf(index);
    const int x = position == 0 ? Park_Left_X : position == 6 ? Park_Right_X : Col_X[position - 1];
    return screenPoint(x, Row_Y[rs::game::rules::rowOf(index) - 1]);
}

bool Play_Screen::setUp() {
    if (!rs::Layer::setUp()) return false;
    rs::Director& director = rs::Director::get();

    director.events().addKeyListener(this,
                                     rs::KeyListener{[this](int code) { onKeyReleased(code); }});

    Swipe_Armed = false;
    Game_State = 1;
    Move_Count = 0;
    Game_Started = 0;
    Touch_Enabled = 0;
    Elapsed_Seconds = 0;
    Seconds_Part = 0;
    Minutes_Part = 0;
    Touched_Slot = 0;
    Park_Left_X = 50;
    Park_Right_X = 718;
    Park_Top_Y = 700;
    Park_Bottom_Y = 100;
    const int columns[5] = {184, 284, 384, 484, 584};
    const int rows[5] = {600, 500, 400, 300, 200};
    for (int i = 0; i < 5; ++i) {
        Col_X[i] = columns[i];
        Row_Y[i] = rows[i];
    }
    for (int i = 0; i < rs::game::rules::kFlags; ++i) {
        const int position = rs::game::rules::positionOf(i);
        // Both parking columns start empty and the 25 board slots filled. The kSlots test is
        // needed because positionOf(35) is 0, which would otherwise mark the first off-board flag
        // empty too.
        Slot_Empty[i] = i < rs::game::rules::kSlots && (position == 0 || position == 6);
    }
    Park_Left_Shift = rs::game::rules::kCentred;
    Park_Right_Shift = rs::game::rules::kCentred;
    for (int& done : Color_Done) done = 0;
    for (int& code : Color_Code[0]) code = 0;

    Visible_Size = director.visibleSize();
    Scale_X = Visible_Size.width / rs::game::kDesignWidth;
    Scale_Y = Visible_Size.height / rs::game::kDesignHeight;
    const rs::Vec2 origin = director.visibleOrigin();
    RS_LOGD(rs::game::kLogTag, "visiablesize x: %f y: %f",
            static_cast<double>(Visible_Size.width + origin.x),
            static_cast<double>(Visible_Size.height + origin.y));

    const auto sprite = [this](const char* file, int z) {
        rs::Sprite* s = addChild(std::make_unique<rs::Sprite>(file), z);
        s->setScale(Scale_X, Scale_Y);
        return s;
    };

    Background = sprite("PlayScreen_BG.png", 0);
    Background->setPosition(Visible_Size.width / 2, Visible_Size.height / 2);

    for (int i = 1; i <= 6; ++i) Row_Line[i] = sprite("Black_Line.png", 5);
    // Puts the lines halfway between rows: i = 1 gives 650, above row 1 at 600, and i = 6 gives
    // 150, below row 5 at 200.
    for (int i = 1; i <= 6; ++i) Row_Line[i]->setPosition(screenPoint(384, 750 - 100 * i));

    // Both cut lines start at 400, level with row 3, which is what lineRowForState gives for
    // kCentred.
    Cut_Line_Left = sprite("Line_Cut.png", 5);
    Cut_Line_Left->setPosition(screenPoint(0, 400));
    Cut_Line_Right = sprite("Line_Cut.png", 5);
    Cut_Line_Right->setPosition(screenPoint(768, 400));

    for (int i = 1; i <= 25; ++i) {
        Ball[i] = sprite("Ball_1.png", 5);
        // Consecutive groups of five share a colour: balls 6 to 10 get 2, so Ball_2.png and tag
        // 200. compareColour later picks out a colour's balls by this tag.
        const int colour = (i - 1) / 5 + 1;
        Ball[i]->setPicture("Ball_" + std::to_string(colour) + ".png");
        Ball[i]->setTag(100 * colour);
    }

    const std::array<int, 25> order = rs::game::dealBoard();
    for (int entry : order) RS_LOGD(rs::game::kLogTag, "-->  %d", entry);
    for (int k = 0; k < 25; ++k) Slot_Order[k] = order[k];

    // Fills the board row by row: k = 7 goes to column index 2 and row index 1, at 384, 500.
    // compareColour matches ball positions by exact float equality, so its scaling must give the
    // same values as screenPoint.
    for (int k = 0; k < 25; ++k) {
        Ball[Slot_Order[k]]->setPosition(screenPoint(Col_X[k % 5], Row_Y[k / 5]));
    }

    for (int j = 0; j < rs::game::rules::kSlots; ++j)
        Hide_Square[j] = sprite("Hide_Square.png", -1);
    // These squares lie at z -1, below the background's 0, and act as touch areas: onTouchBegan
    // tests their bounding boxes.
    for (int j = 0; j < rs::game::rules::kSlots; ++j) Hide_Square[j]->setPosition(slotPoint(j));

    const auto label = [this](const char* text, float size, int z, rs::Color3 colour) {
        rs::Label* l = addChild(std::make_unique<rs::Label>(kFont, size, text), z);
        l->setScale(Scale_X, Scale_Y);
        l->setColor(colour);
        return l;
    };

    Time_Frame = sprite("Time_Frame.png", 5);
    Time_Frame->setPosition(screenPoint(384, 830));
    Time_Label = label("00:00", 45, 5, kBlack);
    Time_Label->setPosition(screenPoint(384, 830));
    Move_Caption = label("MOVE", 45, 6, kWhite);
    Move_Caption->setPosition(screenPoint(100, 850));
    Move_Label = label("0", 50, 6, kWhite);
    Move_Label->setPosition(screenPoint(100, 800));
    Best_Caption = label("BEST", 45, 6, kWhite);
    Best_Caption->setPosition(screenPoint(668, 850));
    Best_Label = label("0", 50, 6, kWhite);
    Best_Label->setPosition(screenPoint(668, 800));
    Tap_To_Play = sprite("Tap_To_Play.png", 10);
    Tap_To_Play->setPosition(screenPoint(384, 512));
    Home_Btn = sprite("GameOver_Home.png", 6);
    Home_Btn->setPosition(screenPoint(284, 60));
    Replay_Btn = sprite("GameOver_Play.png", 6);
    Replay_Btn->setPosition(screenPoint(484, 60));

    Best_Label->setText(rs::formatString("%d", LEVEL_HSCORE));

    rs::TouchListener touch;
    touch.onBegan = [this](const rs::Touch& t) { return onTouchBegan(t); };
    touch.onMoved = [this](const rs::Touch& t) { onTouchMoved(t); };
    touch.onEnded = [this](const rs::Touch& t) { onTouchEnded(t); };
    // A touch the system takes away must not leave a stale selection for the next one.
    touch.onCancelled = [this](const rs::Touch& t) { onTouchCancelled(t); };
    touch.swallow = false;
    // Registered after the pieces exist, because onTouchBegan reaches straight for the prompt,
    // buttons, squares and cut lines.
    director.events().addTouchListener(this, std::move(touch));

    scheduleUpdate();
    return true;
}
