#include <memory>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/log.h"
#include "game/app/buttons.h"
#include "game/app/globals.h"
#include "game/host/ad_call_jni.h"
#include "game/menu/hello_world.h"
#include "game/puzzle/play_screen.h"

namespace {

constexpr rs::Color3 kBlack{0, 0, 0};

}  // namespace

void Play_Screen::Game_Over(float /*dt*/) {
    unschedule("Timer");
    AdCall_Jni::showFullScreenAd();
    Game_State = 1000;

    settleSolve();

    rs::game::playEffect("level Complete.mp3");

    const rs::Vec2 centre{Visible_Size.width / 2, Visible_Size.height / 2};
    Result_Bg = addChild(std::make_unique<rs::Sprite>("GameOver_Bg.png"), 50);
    Result_Bg->setPosition(centre);
    Result_Bg->setScale(Scale_X, Scale_Y);

    Result_Circle = addChild(std::make_unique<rs::Sprite>("Circle.png"), 51);
    Result_Circle->setPosition(centre);
    auto turn = rs::repeatForever(rs::rotateBy(5.0f, 360.0f));
    turn->setTag(kCircleTurnTag);
    Result_Circle->runAction(std::move(turn));

    Result_Frame = addChild(std::make_unique<rs::Sprite>("GameOver_Frame.png"), 51);
    Result_Frame->setPosition(centre);
    Result_Frame->setScale(Scale_X, Scale_Y);

    const auto raise = [this](rs::Label* label, float x, float y) {
        label->setPosition(Scale_X * x, Scale_Y * y);
        label->setColor(kBlack);
        label->setLocalZOrder(51);
    };
    raise(Move_Caption, 284, 570);
    raise(Best_Caption, 484, 570);
    raise(Move_Label, 284, 500);
    raise(Best_Label, 484, 500);

    auto home =
        std::make_unique<rs::MenuItem>("GameOver_Home.png", "GameOver_Home.png",
                                       [this](rs::MenuItem* sender) { Home_Method(sender); });
    home->setPosition(Scale_X * 284, Scale_Y * 350);
    auto play =
        std::make_unique<rs::MenuItem>("GameOver_Play.png", "GameOver_Play.png",
                                       [this](rs::MenuItem* sender) { Play_Method(sender); });
    play->setPosition(Scale_X * 484, Scale_Y * 350);

    auto menu = std::make_unique<rs::Menu>();
    Result_Home_Item = menu->addItem(std::move(home));
    Result_Play_Item = menu->addItem(std::move(play));
    menu->setPosition(0, 0);
    Result_Menu = addChild(std::move(menu), 51);
}

void Play_Screen::settleSolve() {
    if (m_solveSettled) return;
    m_solveSettled = true;
    // One flush for both values, which the store saves as a whole: with a flush after each,
    // a crash between the two left LOOP_HS 1 beside the most moves of the unsolved games as
    // the fewest moves of a solved one.
    rs::Settings& store = rs::Director::get().settings();
    LOOP_HS = 1;
    store.setInt(rs::game::kLoopHsKey, LOOP_HS);
    if (Move_Count < LEVEL_HSCORE) {
        LEVEL_HSCORE = Move_Count;
        Best_Label->setText(rs::formatString("%d", LEVEL_HSCORE));
        store.setInt(rs::game::kLevelHscoreKey, LEVEL_HSCORE);
    }
    store.flush();
}

void Play_Screen::Sound_Click() {
    rs::game::playEffect("Button.mp3");
}

void Play_Screen::Home_Method(rs::MenuItem* /*sender*/) {
    Sound_Click();
    rs::Director::get().resume();
    rs::Director::get().events().resumeListeners(this);
    fadeTo(HelloWorld::makeScene(), 0.1f);
}

void Play_Screen::Play_Method(rs::MenuItem* /*sender*/) {
    Sound_Click();
    rs::Director::get().resume();
    rs::Director::get().events().resumeListeners(this);
    fadeTo(Play_Screen::makeScene(), 0.1f);
}

void Play_Screen::onKeyReleased(int keyCode) {
    if (keyCode != rs::kKeyBack) return;
    // The fade ends this screen before Game_Over would record a solve made less than half a
    // second ago; the solve is recorded now instead.
    if (Game_State == 110) settleSolve();
    fadeTo(HelloWorld::makeScene(), 0.5f);
}
