#pragma once

#include <memory>

#include "engine/events.h"
#include "engine/geometry.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "game/puzzle/rules.h"

/// The puzzle screen: one object holds the whole state of one game, from the deal to the
/// result panel. Every game is a new object in a new scene.
class Play_Screen : public rs::Layer {
public:
    /// Scene factory: a new scene holding a new puzzle screen; nullptr (logged) when the screen
    /// could not be built.
    static std::unique_ptr<rs::Scene> makeScene();
    /// Layer factory: a set-up puzzle screen, or nullptr when its set-up failed.
    static std::unique_ptr<Play_Screen> make();

    Play_Screen() = default;
    ~Play_Screen() override;

    void update(float dt) override;
    bool setUp() override;
    bool onTouchBegan(const rs::Touch& touch);
    void onTouchMoved(const rs::Touch& touch);
    void onTouchEnded(const rs::Touch& touch);
    void onTouchCancelled(const rs::Touch& touch);
    void onKeyReleased(int keyCode);

    void Timer(float dt);
    void Player_Pause();
    void Score_Method();

    void Player_Resume(float dt);
    void RED_COMPARE();
    void GREEN_COMPARE();
    void BLUE_COMPARE();
    void YELLOW_COMPARE();
    void PINK_COMPARE();
    void RED_INT_COMP();
    void GREEN_INT_COMP();
    void BLUE_INT_COMP();
    void YELLOW_INT_COMP();
    void PINK_INT_COMP();
    void IS_COMPARE();

    void Game_Over(float dt);
    void Home_Method(rs::MenuItem* sender);
    void Play_Method(rs::MenuItem* sender);
    void Sound_Click();

    // Fields in declaration order. Node fields point at children owned by the scene graph.
    rs::Vec2 Touch_Location{};
    rs::Size Visible_Size{};
    float Scale_X = 0.0f;
    float Scale_Y = 0.0f;
    int Game_State = 0;
    rs::Sprite* Background = nullptr;
    rs::Sprite* Home_Btn = nullptr;
    rs::Sprite* Replay_Btn = nullptr;
    int Park_Left_Shift = 0;
    int Park_Right_Shift = 0;
    rs::Sprite* Row_Line[7] = {};  // 1..6 used
    rs::Sprite* Cut_Line_Left = nullptr;
    rs::Sprite* Cut_Line_Right = nullptr;
    rs::Sprite* Ball[26] = {};  // 1..25 used
    rs::Sprite* Hide_Square[35] = {};
    int Slot_Order[25] = {};
    int Park_Left_X = 0;
    int Park_Right_X = 0;
    int Park_Top_Y = 0;
    int Park_Bottom_Y = 0;
    int Col_X[5] = {};  // column j at [j - 1]
    int Row_Y[5] = {};  // row r at [r - 1]
    int Touched_Slot = 0;
    bool Slot_Empty[39] = {};
    int Touch_Enabled = 0;
    int Color_Code[5][5] = {};  // [colour][column - 1], colours red..pink
    int Color_Done[5] = {};
    int Game_Started = 0;
    rs::Sprite* Tap_To_Play = nullptr;
    int Elapsed_Seconds = 0;
    int Seconds_Part = 0;
    int Minutes_Part = 0;
    rs::Sprite* Time_Frame = nullptr;
    rs::Label* Time_Label = nullptr;
    rs::Label* Move_Caption = nullptr;
    rs::Label* Best_Caption = nullptr;
    rs::Label* Move_Label = nullptr;
    rs::Label* Best_Label = nullptr;
    int Move_Count = 0;
    rs::Sprite* Result_Bg = nullptr;
    rs::Sprite* Result_Circle = nullptr;
    rs::Sprite* Result_Frame = nullptr;
    rs::MenuItem* Result_Home_Item = nullptr;
    rs::MenuItem* Result_Play_Item = nullptr;
    rs::Menu* Result_Menu = nullptr;
    bool Swipe_Armed = false;
    rs::Vec2 Touch_Begin{};
    rs::Vec2 Touch_Now{};

    /// Tag of the 0.1 s move actions of balls and cut lines.
    static constexpr int kMoveActionTag = 7001;
    /// Tag of the result panel circle's endless turn.
    static constexpr int kCircleTurnTag = 7002;

    /// Screen point of a design point: (visible width / 768) x, (visible height / 1024) y.
    rs::Vec2 screenPoint(int designX, int designY) const;
    /// Screen point of slot `index` (0..34).
    rs::Vec2 slotPoint(int index) const;

private:
    void touchFinished(const rs::Touch& touch);
    void pressButton(rs::Sprite* button);
    /// Hands `next` to the director inside a fade; keeps the running scene when `next` is null.
    static void fadeTo(std::unique_ptr<rs::Scene> next, float seconds);
    /// Records the solve (LOOP_HS 1, the best value lowered to the moves when fewer) in one
    /// flush; once per screen.
    void settleSolve();

    /// Turns an armed swipe that has travelled far enough into one slide or column shift and
    /// disarms it (the per-frame update, and a lift the update has not seen yet).
    void judgeSwipe();
    void slideBall(int direction);
    void shiftColumn(rs::game::rules::ParkColumn column, rs::game::rules::Shift direction);
    /// A ball or a cut line of the column is still travelling.
    bool columnBusy(rs::game::rules::ParkColumn column) const;
    int parkLevelY(int level) const;
    void moveBall(int index, rs::Vec2 target);
    template <class Fn>
    void forEachBallAt(rs::Vec2 point, Fn&& fn);

    void compareColour(int colour);
    void rowTestColour(int colour);

    // The touch that armed the swipe: only its travel moves `Touch_Now`.
    int m_swipeTouchId = -1;
    // Where each ball's latest move action goes.
    rs::Vec2 m_ballTarget[26] = {};
    // The solve's record is in the store (by Game_Over, or by leaving in the solved second).
    bool m_solveSettled = false;
};
