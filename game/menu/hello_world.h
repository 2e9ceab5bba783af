#pragma once

#include <memory>

#include "engine/events.h"
#include "engine/geometry.h"
#include "engine/node.h"
#include "engine/particles.h"
#include "engine/sprite.h"

/// The menu screen: title, falling snow, the play, sound and how-to-play buttons, and the
/// animated how-to-play introduction.
class HelloWorld : public rs::Layer {
public:
    /// Scene factory: a new scene holding a new menu; nullptr (logged) when it could not be built.
    static std::unique_ptr<rs::Scene> makeScene();
    /// Layer factory: a set-up menu, or nullptr when its set-up failed.
    static std::unique_ptr<HelloWorld> make();

    HelloWorld() = default;
    ~HelloWorld() override;

    bool setUp() override;
    bool onTouchBegan(const rs::Touch& touch);
    void onTouchMoved(const rs::Touch& touch);
    void onTouchEnded(const rs::Touch& touch);
    void onKeyReleased(int keyCode);

    void load_btn_1(float dt);
    void sound_method();
    void Intro_method(float dt);
    void Intro_back_method(float dt);
    void Intro_back_touch(float dt);
    void Intro_out(float dt);
    void Intro_release(float dt);

    // Fields in declaration order. Node fields point at children owned by the scene graph.
    rs::Vec2 Touch_Location{};
    rs::Size Visible_Size{};
    float Scale_X = 0.0f;
    float Scale_Y = 0.0f;
    rs::Sprite* Menu_Background = nullptr;
    rs::Sprite* Title_Sprite = nullptr;
    rs::Sprite* Play_Btn = nullptr;
    rs::Sprite* Sound_Btn = nullptr;
    rs::Sprite* Rank_Btn = nullptr;
    rs::Sprite* Intro_Board = nullptr;
    rs::Sprite* Intro_Panel_Right = nullptr;
    rs::Sprite* Intro_Panel_Left = nullptr;
    rs::Sprite* Intro_Jelly_Right = nullptr;
    rs::Sprite* Intro_Jelly_Left = nullptr;
    rs::Sprite* Intro_Back_Btn = nullptr;
    bool Menu_Active = false;
    bool Back_Armed = false;
    rs::ParticleSystem* Snow_Particles = nullptr;

private:
    /// A design point (768 x 1024 grid) in this layer's points.
    rs::Vec2 screenPoint(float x, float y) const;
    /// A sprite of `file` at design point (x, y), scaled to the screen, added at `z`.
    rs::Sprite* addScaledSprite(const char* file, float x, float y, int z);
    /// The click and the short squeeze of a touched button.
    void pressButton(rs::Node* button);
};
