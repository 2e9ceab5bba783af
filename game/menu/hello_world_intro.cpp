// The how-to-play introduction: a chain of one-shot steps on the menu layer. Its nodes are made
// by the menu's set-up and wait off-screen to the right between passes.

#include "engine/action.h"
#include "game/app/design.h"
#include "game/menu/hello_world.h"

namespace {

// Added to the current position as it is, in points: the slide-out does not follow the
// screen's scale.
constexpr float kSlideOutPoints = rs::game::kDesignWidth;

void slideOut(rs::Node* node) {
    const rs::Vec2 from = node->position();
    node->runAction(rs::moveTo(1.0f, rs::Vec2{from.x + kSlideOutPoints, from.y}));
}

}  // namespace

void HelloWorld::Intro_method(float /*dt*/) {
    Intro_Board->runAction(rs::moveTo(1.0f, screenPoint(384, 512)));
    Intro_Back_Btn->runAction(rs::moveTo(1.0f, screenPoint(640, 820)));
    Intro_Panel_Right->runAction(rs::moveTo(1.0f, screenPoint(580, 554)));
    Intro_Panel_Left->runAction(rs::moveTo(1.0f, screenPoint(180, 554)));
    Intro_Jelly_Right->runAction(rs::moveTo(1.0f, screenPoint(580, 615)));
    Intro_Jelly_Left->runAction(rs::moveTo(1.0f, screenPoint(180, 554)));

    Play_Btn->runAction(rs::fadeOut(1.0f));
    Rank_Btn->runAction(rs::fadeOut(1.0f));
    Sound_Btn->runAction(rs::fadeOut(1.0f));

    scheduleOnce(
        "Intro_back_method", [this](float dt) { Intro_back_method(dt); }, 2.0f);
}

void HelloWorld::Intro_back_method(float /*dt*/) {
    Intro_Back_Btn->runAction(rs::fadeIn(1.0f));

    Intro_Panel_Right->runAction(rs::moveTo(0.5f, screenPoint(580, 614)));
    Intro_Jelly_Right->runAction(rs::moveTo(0.5f, screenPoint(580, 675)));
    Intro_Jelly_Right->runAction(
        rs::sequence(rs::delay(0.5f), rs::moveTo(0.5f, screenPoint(490, 675))));

    Intro_Panel_Left->runAction(
        rs::sequence(rs::delay(1.0f), rs::moveTo(0.5f, screenPoint(180, 494))));
    Intro_Jelly_Left->runAction(
        rs::sequence(rs::delay(1.0f), rs::moveTo(0.5f, screenPoint(180, 494))));
    Intro_Jelly_Left->runAction(
        rs::sequence(rs::delay(1.5f), rs::moveTo(0.5f, screenPoint(270, 494))));

    scheduleOnce(
        "Intro_back_touch", [this](float dt) { Intro_back_touch(dt); }, 1.0f);
}

void HelloWorld::Intro_back_touch(float /*dt*/) {
    Back_Armed = true;
}

void HelloWorld::Intro_out(float /*dt*/) {
    // A close right after arming cuts the left side's demonstration short; it slides out from
    // where it stands. The board's and back button's own actions are left to finish.
    Intro_Panel_Right->stopAllActions();
    Intro_Panel_Left->stopAllActions();
    Intro_Jelly_Right->stopAllActions();
    Intro_Jelly_Left->stopAllActions();

    Intro_Board->runAction(rs::moveTo(1.0f, screenPoint(1152, 512)));
    Intro_Back_Btn->runAction(rs::moveTo(1.0f, screenPoint(1418, 850)));

    slideOut(Intro_Panel_Right);
    slideOut(Intro_Panel_Left);
    slideOut(Intro_Jelly_Right);
    slideOut(Intro_Jelly_Left);

    Intro_Back_Btn->runAction(rs::fadeOut(1.0f));

    Play_Btn->runAction(rs::fadeIn(1.0f));
    Rank_Btn->runAction(rs::fadeIn(1.0f));
    Sound_Btn->runAction(rs::fadeIn(1.0f));

    scheduleOnce(
        "Intro_release", [this](float dt) { Intro_release(dt); }, 1.2f);
}

void HelloWorld::Intro_release(float /*dt*/) {
    Intro_Board->setPosition(screenPoint(1152, 512));
    Intro_Back_Btn->setPosition(screenPoint(1408, 820));
    Intro_Panel_Right->setPosition(screenPoint(1348, 554));
    Intro_Panel_Left->setPosition(screenPoint(948, 554));
    Intro_Jelly_Right->setPosition(screenPoint(1348, 615));
    Intro_Jelly_Left->setPosition(screenPoint(948, 554));

    Menu_Active = true;
}
