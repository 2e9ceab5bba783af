// Drawn by the real SDL software renderer from the shipped assets at the sizes of a 9:16 phone,
// a 9:20 phone and a 3:4 tablet: the shape class's pictures make every ball and round button
// show round, measured from the pixels a node adds to the frame.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets.h"
#include "engine/director.h"
#include "engine/particles.h"
#include "engine/sdl/sdl_fonts.h"
#include "engine/sdl/sdl_images.h"
#include "engine/sdl/sdl_renderer.h"
#include "game/app/app.h"
#include "game/app/globals.h"
#include "game/menu/hello_world.h"
#include "game/puzzle/play_screen.h"

namespace rs {
namespace {

struct Surface {
    int width;
    int height;
    const char* shape;
};

const Surface kSurfaces[] = {{1536, 2048, "3x4"}, {1080, 1920, "9x16"}, {1080, 2400, "9x20"}};

/// The pixel box of what a node adds to the frame, width over height.
struct PixelBox {
    int left = 0;
    int top = 0;
    int right = -1;  // inclusive; right < left: nothing differs
    int bottom = -1;
    float centreY = 0;  // of the node's rectangle
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

float ratio(const PixelBox& box) {
    return box.height() > 0 ? static_cast<float>(box.width()) / static_cast<float>(box.height())
                            : 0.0f;
}

/// Width over twice the height above the centre: for a picture whose lower edge the screen's
/// edge may cut off.
float upperRatio(const PixelBox& box) {
    const float upper = 2.0f * (box.centreY - static_cast<float>(box.top));
    return upper > 0 ? static_cast<float>(box.width()) / upper : 0.0f;
}

/// The game at one surface size, with the real SDL backends drawing in software.
class Game {
public:
    explicit Game(const Surface& s) {
        EXPECT_TRUE(SDL_WasInit(0) != 0 || SDL_Init(0) == 0);
        game::resetProcessValues();
        setAssetRoot(ROWSHIFT_ASSET_DIR);
        auto images = std::make_unique<SdlImageCache>();
        m_images = images.get();
        auto fonts = std::make_unique<SdlFontCache>();
        auto renderer = SdlRenderer::createOffscreen(s.width, s.height, *images, *fonts);
        m_renderer = renderer.get();
        Backends backends;
        backends.renderer = std::move(renderer);
        backends.images = std::move(images);
        backends.fonts = std::move(fonts);
        Director::get().reset(std::move(backends));
        Director::get().setView(std::make_unique<View>("Rowshift", s.width, s.height));
        rowshift_native_entry(nullptr);
        m_launched = m_renderer != nullptr && game::app() != nullptr && game::app()->launch();
    }
    ~Game() {
        Director::get().shutdown();
        Director::get().reset(Backends{});
        game::destroyAppForTesting();
        game::resetProcessValues();
        setAssetRoot("");
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    bool launched() const { return m_launched; }
    const SdlImageCache& images() const { return *m_images; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) Director::get().step(1.0f / 60.0f);
    }
    void tap(Vec2 scene) {
        const Vec2 pixel = pixelOf(scene);
        Director::get().touchBegan(0, pixel);
        frames(1);
        Director::get().touchEnded(0, pixel);
        frames(1);
    }
    template <class T>
    T* layer() const {
        Scene* scene = Director::get().runningScene();
        if (scene == nullptr || scene->isTransition() || scene->childCount() == 0) return nullptr;
        return dynamic_cast<T*>(scene->children().front());
    }

    /// The box of the pixels that change when each node is hidden, within the node's own
    /// rectangle; all in the same frame. A faint change (a soft drop shadow on a dark
    /// ground, antialiasing below about a fifth) is not counted.
    /// `within`, when given, is where to look instead of the node's rectangle (in the scene).
    std::vector<PixelBox> drawnBoxes(const std::vector<Node*>& nodes,
                                     const std::vector<Rect>& within = {}) {
        const std::vector<Uint32> with = shot();
        for (Node* n : nodes) n->setVisible(false);
        const std::vector<Uint32> without = shot();
        for (Node* n : nodes) n->setVisible(true);
        std::vector<PixelBox> boxes;
        for (std::size_t k = 0; k < nodes.size(); ++k) {
            // The layer fills the scene.
            const Rect r = k < within.size() ? within[k] : nodes[k]->boundingBox();
            const Vec2 a = pixelOf(Vec2{r.origin.x, r.origin.y + r.size.height});
            const Vec2 b = pixelOf(Vec2{r.origin.x + r.size.width, r.origin.y});
            PixelBox box{m_width, m_height, -1, -1};
            for (int y = std::max(0, static_cast<int>(a.y) - 2);
                 y < std::min(m_height, static_cast<int>(b.y) + 3); ++y) {
                for (int x = std::max(0, static_cast<int>(a.x) - 2);
                     x < std::min(m_width, static_cast<int>(b.x) + 3); ++x) {
                    const std::size_t i = static_cast<std::size_t>(y * m_width + x);
                    if (i >= with.size() || i >= without.size()) continue;
                    if (channelDifference(with[i], without[i]) < 48) continue;
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y);
                }
            }
            box.centreY = (a.y + b.y) / 2;
            boxes.push_back(box.right < box.left ? PixelBox{} : box);
        }
        return boxes;
    }

private:
    static Vec2 pixelOf(Vec2 scene) {
        const View* view = Director::get().view();
        const Vec2 s = view->designToSurface().apply(scene);
        return Vec2{s.x, view->frameSize().height - s.y};
    }
    static int channelDifference(Uint32 p, Uint32 q) {
        int most = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = static_cast<int>((p >> shift) & 0xFF);
            const int b = static_cast<int>((q >> shift) & 0xFF);
            most = std::max(most, std::abs(a - b));
        }
        return most;
    }
    std::vector<Uint32> shot() {
        Director::get().render();
        SurfacePtr frame = m_renderer->captureFrame();
        std::vector<Uint32> pixels;
        if (frame == nullptr) return pixels;
        m_width = frame->w;
        m_height = frame->h;
        for (int y = 0; y < frame->h; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(
                static_cast<const Uint8*>(frame->pixels) + y * frame->pitch);
            pixels.insert(pixels.end(), row, row + frame->w);
        }
        return pixels;
    }

    SdlRenderer* m_renderer = nullptr;
    SdlImageCache* m_images = nullptr;
    bool m_launched = false;
    int m_width = 0;
    int m_height = 0;
};

TEST(ShapeRender, BallsAndRoundButtonsShowRoundOnPhonesAndTablets) {
    // The menu's round buttons as a 3:4 tablet shows them are the measure for the phones:
    // their drop shadow makes them a little taller than wide, and they rest on the screen's
    // lower edge, which cuts off part of the shadow on some screens.
    std::vector<float> tabletButtons;
    for (const Surface& s : kSurfaces) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        Game g(s);
        ASSERT_TRUE(g.launched());
        EXPECT_EQ(shapeClass(), s.shape);

        // The menu, its buttons put where they come to rest (drawing 150 frames in software
        // at these sizes would cost seconds).
        g.frames(1);
        HelloWorld* menu = g.layer<HelloWorld>();
        ASSERT_NE(menu, nullptr);
        for (auto [button, x] : {std::pair{menu->Rank_Btn, 284.0f}, {menu->Sound_Btn, 484.0f}}) {
            button->stopAllActions();
            button->setPosition(x * menu->Scale_X, 60.0f * menu->Scale_Y);
        }
        const std::vector<PixelBox> buttons = g.drawnBoxes({menu->Rank_Btn, menu->Sound_Btn});
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            SCOPED_TRACE(i == 0 ? "Rank_BTN.png" : "sound_on.png");
            ASSERT_GT(buttons[i].height(), 50);
            if (tabletButtons.size() < buttons.size()) {
                tabletButtons.push_back(upperRatio(buttons[i]));
                EXPECT_NEAR(tabletButtons[i], 1.0f, 0.1f);
            } else {
                EXPECT_NEAR(upperRatio(buttons[i]) / tabletButtons[i], 1.0f, 0.03f);
            }
        }

        // A sprite is sized by its base picture before the game scales it; what is decoded is
        // only what is drawn.
        const std::string shape = s.shape;
        if (shape != "3x4") {
            for (const char* name : {"Mainscreen_BG.png", "Rank_BTN.png", "Intro_Board.png"}) {
                SCOPED_TRACE(name);
                EXPECT_EQ(g.images().find(name), nullptr);
                EXPECT_NE(g.images().find(shape + "/" + name), nullptr);
            }
        }

        // A game, its overlay gone.
        Director::get().replaceScene(Play_Screen::makeScene());
        g.frames(1);
        Play_Screen* game = g.layer<Play_Screen>();
        ASSERT_NE(game, nullptr);
        g.tap(game->screenPoint(384, 760));
        ASSERT_EQ(game->Game_Started, 1);
        std::vector<Node*> balls;
        for (int i = 1; i <= 25; ++i) balls.push_back(game->Ball[i]);
        const std::vector<PixelBox> drawn = g.drawnBoxes(balls);
        // Neighbours stand 100 units apart: a ball fills most of that and no more.
        const float pitch = 100.0f * game->Scale_X * static_cast<float>(s.height) / 1024.0f;
        for (int i = 1; i <= 25; ++i) {
            SCOPED_TRACE("Ball[" + std::to_string(i) + "] " + game->Ball[i]->picture());
            const PixelBox& box = drawn[static_cast<std::size_t>(i - 1)];
            ASSERT_GT(box.height(), 0);
            EXPECT_NEAR(ratio(box), 1.0f, 0.03f);
            EXPECT_LT(static_cast<float>(box.width()), pitch);
            EXPECT_GT(static_cast<float>(box.width()), 0.8f * pitch);
        }

        // The home and replay buttons at the board's foot are squeezed with the board, so
        // they show the class's pictures; the result panel shows the same two files unscaled,
        // so there they are the base pictures. Round in both places.
        const std::vector<PixelBox> foot = g.drawnBoxes({game->Home_Btn, game->Replay_Btn});
        game->Game_Over(0.0f);
        g.frames(1);
        ASSERT_NE(game->Result_Home_Item, nullptr);
        const std::vector<PixelBox> panel =
            g.drawnBoxes({game->Result_Home_Item, game->Result_Play_Item});
        const std::pair<const char*, const std::vector<PixelBox>*> places[] = {
            {"board", &foot}, {"result panel", &panel}};
        for (const auto& [place, boxes] : places) {
            for (std::size_t i = 0; i < boxes->size(); ++i) {
                SCOPED_TRACE(std::string(place) + (i == 0 ? " home" : " replay"));
                const PixelBox& box = (*boxes)[i];
                ASSERT_GT(box.height(), 50);
                EXPECT_NEAR(ratio(box), 1.0f, 0.03f);
            }
        }
        EXPECT_EQ(game->Result_Home_Item->pictureFile(), "GameOver_Home.png");
    }
}

/// One still, lasting flake of the menu's texture, `size` across, turned by `degrees`.
std::string oneFlake(float size, float degrees) {
    const std::string n = std::to_string(size);
    const std::string turn = std::to_string(degrees);
    return "<plist><dict><key>maxParticles</key><integer>1</integer>"
           "<key>emissionRate</key><real>1000</real>"
           "<key>particleLifespan</key><real>100</real>"
           "<key>startParticleSize</key><real>" +
           n +
           "</real>"
           "<key>finishParticleSize</key><real>" +
           n +
           "</real>"
           "<key>rotationStart</key><real>" +
           turn +
           "</real>"
           "<key>rotationEnd</key><real>" +
           turn +
           "</real>"
           "<key>blendFuncSource</key><integer>770</integer>"
           "<key>blendFuncDestination</key><integer>771</integer>"
           "<key>textureFileName</key><string>snowflake.png</string></dict></plist>";
}

TEST(ShapeRender, SnowflakesShowRoundAtEveryTurn) {
    // A six-armed flake is a little taller or wider by its turn: the tablet, where nothing
    // is squeezed, is the measure at each turn.
    std::vector<float> tablet;
    for (const Surface& s : kSurfaces) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        Game g(s);
        ASSERT_TRUE(g.launched());
        g.frames(1);
        HelloWorld* menu = g.layer<HelloWorld>();
        ASSERT_NE(menu, nullptr);
        const std::string shape = s.shape;
        const std::string flakeFile = shape == "3x4" ? "snowflake.png" : shape + "/snowflake.png";
        EXPECT_EQ(menu->Snow_Particles->textureKey(), flakeFile);
        menu->Snow_Particles->setVisible(false);
        // Flakes of the menu's emitter turn every way: one, large, alone on the night sky
        // above the title, loaded and then scaled as the menu's emitter is.
        for (int turn = 0; turn < 8; ++turn) {
            const float degrees = 22.5f * static_cast<float>(turn);
            SCOPED_TRACE("turned " + std::to_string(degrees));
            auto flake = std::make_unique<ParticleSystem>();
            ASSERT_TRUE(flake->loadDescription(oneFlake(100, degrees), "snow_fall.plist"));
            flake->setScale(menu->Scale_X, menu->Scale_Y);
            flake->setPosition(384 * menu->Scale_X, 930 * menu->Scale_Y);
            EXPECT_EQ(flake->textureKey(), flakeFile);
            ParticleSystem* probe = menu->addChild(std::move(flake), 20);
            g.frames(1);
            ASSERT_EQ(probe->particleCount(), 1u);
            const Vec2 at = probe->position();
            const PixelBox box =
                g.drawnBoxes({probe}, {Rect{{at.x - 90, at.y - 90}, {180, 180}}}).front();
            ASSERT_GT(box.height(), 30);
            if (tablet.size() < 8) {
                tablet.push_back(ratio(box));
                EXPECT_NEAR(tablet.back(), 1.0f, 0.1f);
            } else {
                EXPECT_NEAR(ratio(box) / tablet[static_cast<std::size_t>(turn)], 1.0f, 0.03f);
            }
            probe->removeFromParent();
            g.frames(1);
        }
    }
}

}  // namespace
}  // namespace rs
