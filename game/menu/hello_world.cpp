/*
 * Builds the menu layer and routes its touches. setUp() places the sprites, many of them outside
 * the design area, and load_btn_1() brings the menu buttons in half a second later. Menu_Active
 * and Back_Armed decide what a touch can reach: the three menu buttons while the first is true,
 * otherwise the introduction's back button once the second is. The how-to-play button clears
 * Menu_Active and starts the chain of Intro_ steps; Intro_release() sets it again. MUSIC is a
 * global that outlives the layer, so a new menu takes its sound state from there.
 */
#include "game/menu/hello_world.h"

#include <utility>

#include "engine/action.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/transition.h"
#include "game/app/buttons.h"
#include "game/app/design.h"
#include "game/app/globals.h"
#include "game/host/ad_call_jni.h"
#include "game/puzzle/play_screen.h"

namespace {

constexpr float kPlayFadeSeconds = 0.5f;

}  // namespace

std::unique_ptr<rs::Scene> HelloWorld::makeScene() {
    auto scene = std::make_unique<rs::Scene>();
    auto layer = make();
    if (!layer) {
        RS_LOGE(rs::game::kLogTag, "menu screen could not be set up");
        return nullptr;
    }
    scene->addChild(std::move(layer), 0);
    return scene;
}

std::unique_ptr<HelloWorld> HelloWorld::make() {
    auto layer = std::make_unique<HelloWorld>();
    if (!layer->setUp()) return nullptr;
    return layer;
}

HelloWorld::~HelloWorld() = default;

bool HelloWorld::setUp() {
    if (!rs::Layer::setUp()) return false;

    Menu_Active = true;
    Back_Armed = false;

    rs::Director& director = rs::Director::get();
    Visible_Size = director.visibleSize();
    // Each axis has its own factor, so the art stretches to fill the screen: a visible size of
    // 1536 x 1536 over the 768 x 1024 design gives 2 and 1.5.
    Scale_X = Visible_Size.width / rs::game::kDesignWidth;
    Scale_Y = Visible_Size.height / rs::game::kDesignHeight;

    const rs::Vec2 origin = director.visibleOrigin();
    // The logged values are the visible area's far corner, size plus origin, not its size.
    RS_LOGD(rs::game::kLogTag, "visiablesize x: %f y: %f", Visible_Size.width + origin.x,
            Visible_Size.height + origin.y);

    director.events().addKeyListener(this,
                                     rs::KeyListener{[this](int code) { onKeyReleased(code); }});

    Menu_Background = addScaledSprite("Mainscreen_BG.png", 384, 512, 0);

    auto snow = rs::ParticleSystem::create("snow_fall.plist");
    snow->setPosition(screenPoint(384, 1024));
    snow->setScale(Scale_X, Scale_Y);
    Snow_Particles = addChild(std::move(snow), 1);

    Title_Sprite = addScaledSprite("title.png", 384, 1724, 0);
    Play_Btn = addScaledSprite("Play_BTN.png", 1152, 400, 5);
    Sound_Btn = addScaledSprite("sound_on.png", 284, -964, 5);
    Rank_Btn = addScaledSprite("Rank_BTN.png", 484, -964, 5);
    // The introduction's nodes wait one design width (768) to the right of where Intro_method()
    // brings them: the board at 1152 comes in to 384, the right panel at 1348 to 580.
    // Intro_release() puts them back on these same points, so a change here must be made there
    // too.
    Intro_Board = addScaledSprite("Intro_Board.png", 1152, 512, 10);
    Intro_Panel_Right = addScaledSprite("Intro_Panel.png", 1348, 554, 10);
    Intro_Panel_Left = addScaledSprite("Intro_Panel.png", 948, 554, 10);
    Intro_Jelly_Right = addScaledSprite("Intro_Jelly2.png", 1348, 615, 10);
    Intro_Jelly_Left = addScaledSprite("Intro_Jelly1.png", 948, 554, 10);
    Intro_Back_Btn = addScaledSprite("Intro_back.png", 1408, 820, 10);
    // The back button slides in unseen; Intro_back_method() fades it in later.
    Intro_Back_Btn->setOpacity(0);

    // The title drops in while it pulses and rocks for as long as the menu lives.
    Title_Sprite->runAction(rs::eased(rs::moveTo(1.5f, screenPoint(384, 700)), rs::easeBackInOut));
    // scaleTo() sets the scale itself rather than multiplying it, so the screen's factors are part
    // of both targets: with Scale_X at 2 the pulse runs between 1.9 and 2.
    Title_Sprite->runAction(rs::repeatForever(rs::sequence(
        rs::scaleTo(1.0f, static_cast<float>(0.95 * Scale_X), static_cast<float>(0.95 * Scale_Y)),
        rs::scaleTo(0.5f, Scale_X, Scale_Y))));
    Title_Sprite->runAction(
        rs::repeatForever(rs::sequence(rs::rotateTo(0.5f, 2.0f), rs::rotateTo(0.5f, -2.0f))));

    // Coming back from a game with sound off must keep the music paused.
    if (MUSIC == 1) {
        director.audio().resumeMusic();
        Sound_Btn->setPicture("sound_on.png");
    } else {
        director.audio().pauseMusic();
        Sound_Btn->setPicture("sound_off.png");
    }

    rs::TouchListener touches;
    touches.onBegan = [this](const rs::Touch& t) { return onTouchBegan(t); };
    touches.onMoved = [this](const rs::Touch& t) { onTouchMoved(t); };
    touches.onEnded = [this](const rs::Touch& t) { onTouchEnded(t); };
    touches.swallow = false;
    director.events().addTouchListener(this, std::move(touches));

    // The title needs 1.5 s to land, so the buttons set off while it is still dropping.
    scheduleOnce(
        "load_btn_1", [this](float dt) { load_btn_1(dt); }, 0.5f);
    return true;
}

void HelloWorld::load_btn_1(float /*dt*/) {
    Play_Btn->runAction(rs::eased(rs::moveTo(1.0f, screenPoint(384, 400)), rs::easeBackInOut));
    // These two cross on the way in: how-to-play goes from x 484 to 284, sound from 284 to 484.
    Rank_Btn->runAction(rs::eased(rs::moveTo(2.0f, screenPoint(284, 60)), rs::easeBackInOut));
    Sound_Btn->runAction(rs::eased(rs::moveTo(2.0f, screenPoint(484, 60)), rs::easeBackInOut));
}

bool HelloWorld::onTouchBegan(const rs::Touch& touch) {
    // Bounding boxes are in the space of the buttons' parent, this layer, so the touch is brought
    // into it before the tests.
    Touch_Location = toNodeSpace(touch.location());

    if (Menu_Active) {
        // Each button is tested on its own: where two boxes overlap, both act.
        if (Play_Btn->boundingBox().contains(Touch_Location)) {
            pressButton(Play_Btn);
            // When no scene could be built the menu simply stays on.
            if (auto next = Play_Screen::makeScene()) {
                rs::Director::get().replaceScene(
                    rs::FadeTransition::create(kPlayFadeSeconds, std::move(next)));
            }
        }
        if (Sound_Btn->boundingBox().contains(Touch_Location)) {
            // The click is decided before the switch: turning sound on is silent.
            pressButton(Sound_Btn);
            sound_method();
        }
        if (Rank_Btn->boundingBox().contains(Touch_Location)) {
            pressButton(Rank_Btn);
            // The menu buttons only fade out during the introduction and keep their place, so it
            // is this flag that stops them from acting.
            Menu_Active = false;
            scheduleOnce(
                "Intro_method", [this](float dt) { Intro_method(dt); }, 0.1f);
        }
    } else if (Back_Armed && Intro_Back_Btn->boundingBox().contains(Touch_Location)) {
        pressButton(Intro_Back_Btn);
        // Disarmed before the delay, so a second touch cannot start the slide-out twice.
        // Menu_Active is still false, so nothing reacts until Intro_release().
        Back_Armed = false;
        scheduleOnce(
            "Intro_out", [this](float dt) { Intro_out(dt); }, 0.1f);
    }
    return true;
}

void HelloWorld::onTouchMoved(const rs::Touch& touch) {
    Touch_Location = toNodeSpace(touch.location());
}

void HelloWorld::onTouchEnded(const rs::Touch& touch) {
    Touch_Location = toNodeSpace(touch.location());
    RS_LOGD(rs::game::kLogTag, "x==>%f,y==>%f", Touch_Location.x, Touch_Location.y);
}

void HelloWorld::onKeyReleased(int keyCode) {
    // The back key is handed to the host side; the menu itself does not change.
    if (keyCode == rs::kKeyBack) AdCall_Jni::BackButtonClicked();
}

// Values of MUSIC other than 1 count as off, here as in setUp(), so a switch from one of them
// gives 1.
void HelloWorld::sound_method() {
    rs::Audio& audio = rs::Director::get().audio();
    if (MUSIC == 1) {
        audio.pauseMusic();
        Sound_Btn->setPicture("sound_off.png");
        MUSIC = 0;
    } else {
        audio.resumeMusic();
        Sound_Btn->setPicture("sound_on.png");
        MUSIC = 1;
    }
}

rs::Vec2 HelloWorld::screenPoint(float x, float y) const {
    return rs::game::screenPoint(Visible_Size, x, y);
}

rs::Sprite* HelloWorld::addScaledSprite(const char* file, float x, float y, int z) {
    auto sprite = rs::Sprite::create(file);
    sprite->setPosition(screenPoint(x, y));
    sprite->setScale(Scale_X, Scale_Y);
    // The layer takes ownership here; the plain pointer returned is good only as long as the child
    // is.
    return addChild(std::move(sprite), z);
}

void HelloWorld::pressButton(rs::Node* button) {
    rs::game::playEffect("Button.mp3");
    // Buttons rest at the screen's factors, not at 1, so the squeeze is given both.
    rs::game::runPress(*button, Scale_X, Scale_Y);
}
