/*
 * Turns touches into a selected slot or cut line plus a swipe travel. The first touch only starts
 * the game and its one-second timer; later ones record where the swipe begins, then try the
 * buttons, the slots and the cut lines in that order. Moves update Touch_Now, a lift has the swipe
 * judged if it is still armed, and touchFinished clears the selection for the next touch.
 */
#include <memory>
#include <utility>
#include <vector>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/transition.h"
#include "game/app/buttons.h"
#include "game/app/globals.h"
#include "game/menu/hello_world.h"
#include "game/puzzle/play_screen.h"

namespace {

// Gives the touch in the layer's own space, the one its children's bounding boxes are compared in.
rs::Vec2 layerPoint(const rs::Node& layer, const rs::Touch& touch) {
    return layer.toNodeSpace(rs::Director::get().viewToScene(touch.locationInView()));
}

}  // namespace

void Play_Screen::fadeTo(std::unique_ptr<rs::Scene> next, float seconds) {
    // The factory has logged why; the running scene stays rather than an empty one.
    if (!next) return;
    rs::Director::get().replaceScene(rs::FadeTransition::create(seconds, std::move(next)));
}

void Play_Screen::pressButton(rs::Sprite* button) {
    rs::game::playEffect("Button.mp3");
    rs::game::runPress(*button, Scale_X, Scale_Y);
}

bool Play_Screen::onTouchBegan(const rs::Touch& touch) {
    Touch_Location = layerPoint(*this, touch);
    if (Game_State != 1) return true;

    // This touch is used up by starting the game: it returns before arming a swipe or selecting
    // anything, even if it lands on a button.
    if (Game_Started == 0) {
        Tap_To_Play->setPosition(screenPoint(5000, 5000));
        Game_Started = 1;
        Touch_Enabled = 1;
        schedule(
            "Timer", [this](float dt) { Timer(dt); }, 1.0f);
        return true;
    }
    if (Game_Started != 1 || Touch_Enabled != 1) return true;

    const rs::Vec2 scene = touch.location();
    Touch_Begin.x = scene.x;
    Touch_Begin.y = scene.y;
    Touch_Now.x = scene.x;
    Touch_Now.y = scene.y;
    Swipe_Armed = true;
    m_swipeTouchId = touch.id;

    if (Home_Btn->boundingBox().contains(Touch_Location)) {
        pressButton(Home_Btn);
        fadeTo(HelloWorld::makeScene(), 0.5f);
        return true;
    }
    if (Replay_Btn->boundingBox().contains(Touch_Location)) {
        pressButton(Replay_Btn);
        fadeTo(Play_Screen::makeScene(), 0.5f);
        return true;
    }

    int code = rs::game::rules::kCodeNone;
    // Stops at the first square hit. Slot 0 yields 100 rather than 0, so a hit there also ends the
    // loop and is not mistaken for no selection.
    for (int j = 0; j < rs::game::rules::kSlots && code == rs::game::rules::kCodeNone; ++j) {
        if (Hide_Square[j]->boundingBox().contains(Touch_Location)) {
            code = rs::game::rules::codeForSlot(j);
        }
    }
    if (code == rs::game::rules::kCodeNone) {
        if (Cut_Line_Left->boundingBox().contains(Touch_Location)) {
            code = rs::game::rules::kCodeLeftLine;
        } else if (Cut_Line_Right->boundingBox().contains(Touch_Location)) {
            code = rs::game::rules::kCodeRightLine;
        }
    }
    // The first selection holds until touchFinished resets it to 0; a second finger cannot replace
    // it.
    if (code != rs::game::rules::kCodeNone && Touched_Slot == 0) Touched_Slot = code;
    return true;
}

void Play_Screen::onTouchMoved(const rs::Touch& touch) {
    Touch_Location = layerPoint(*this, touch);
    if (Game_State != 1 || Touch_Enabled != 1) return;
    // Another finger resting on the screen must not stretch this swipe.
    if (touch.id != m_swipeTouchId) return;
    const rs::Vec2 scene = touch.location();
    Touch_Now.x = scene.x;
    Touch_Now.y = scene.y;
}

void Play_Screen::touchFinished(const rs::Touch& touch) {
    Touch_Location = layerPoint(*this, touch);
    if (Game_State != 1 || Touch_Enabled != 1) return;
    Swipe_Armed = false;
    Touched_Slot = 0;
}

void Play_Screen::onTouchEnded(const rs::Touch& touch) {
    // A quick flick's last motion and its lift can arrive in one frame, before the update has
    // seen the travel: the lift is taken as the last motion and the swipe judged once here.
    if (Swipe_Armed && touch.id == m_swipeTouchId && Game_State == 1 && Touch_Enabled == 1) {
        const rs::Vec2 scene = touch.location();
        Touch_Now.x = scene.x;
        Touch_Now.y = scene.y;
        judgeSwipe();
    }
    // Has to follow judgeSwipe, since it disarms the swipe and clears the selected slot.
    touchFinished(touch);
}

// Skips judgeSwipe, so the cancellation itself never turns a half-made swipe into a move.
void Play_Screen::onTouchCancelled(const rs::Touch& touch) {
    touchFinished(touch);
}
