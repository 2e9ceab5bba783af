#include "desktop/demo.h"

#include <algorithm>

#include "engine/director.h"
#include "engine/log.h"
#include "game/menu/hello_world.h"
#include "game/puzzle/play_screen.h"
#include "game/solver/solver.h"

namespace rs::desktop {
namespace {

constexpr const char* kTag = "demo";
constexpr int kTouchId = 0;

// The surface pixel (origin top left) of a point in `node`'s space.
Vec2 pixelOf(const rs::Node& node, Vec2 local) {
    const rs::View* view = rs::Director::get().view();
    const Vec2 world = node.toWorldSpace(local);
    if (view == nullptr) return world;
    const Vec2 surface = view->designToSurface().apply(world);
    return Vec2{surface.x, view->frameSize().height - surface.y};
}

}  // namespace

Demo::Demo(int framesPerMove) : m_framesPerMove(std::max(framesPerMove, 3)) {}

void Demo::tap(Vec2 pixel) {
    swipe(pixel, pixel);
}

void Demo::swipe(Vec2 from, Vec2 to) {
    // Down now, drag on the next frame, lift on the one after, as a finger would.
    m_touchFrom = from;
    m_touchTo = to;
    m_touchPhase = 1;
    rs::Director::get().touchBegan(kTouchId, from);
}

void Demo::beforeFrame() {
    rs::Director& d = rs::Director::get();
    if (m_touchPhase == 1) {
        d.touchMoved(kTouchId, m_touchTo);
        m_touchPhase = 2;
        return;
    }
    if (m_touchPhase == 2) {
        d.touchEnded(kTouchId, m_touchTo);
        m_touchPhase = 0;
        return;
    }
    if (m_wait > 0) {
        --m_wait;
        return;
    }
    rs::Scene* scene = d.runningScene();
    if (m_finished || scene == nullptr || d.inputBlocked() || scene->childCount() == 0) return;
    rs::Node* layer = scene->children().front();

    if (auto* menu = dynamic_cast<HelloWorld*>(layer)) {
        // Play, once the button has come to rest on the screen.
        const rs::Sprite* play = menu->Play_Btn;
        if (!menu->Menu_Active || play == nullptr || play->runningActionCount() != 0 ||
            play->positionX() > menu->Visible_Size.width) {
            return;
        }
        tap(pixelOf(*menu, play->position()));
        m_wait = m_framesPerMove;
        return;
    }
    auto* screen = dynamic_cast<Play_Screen*>(layer);
    if (screen == nullptr) return;
    if (screen->Game_State == 1000) {
        m_finished = true;
        RS_LOGI(kTag, "solved in %d moves", screen->Move_Count);
        return;
    }
    if (screen->Game_State != 1) return;
    if (screen->Game_Started == 0) {
        // The first tap, between the counters and the board.
        tap(pixelOf(*screen, screen->screenPoint(384, 760)));
        m_wait = m_framesPerMove;
        return;
    }
    playNext();
}

void Demo::playNext() {
    auto* screen =
        dynamic_cast<Play_Screen*>(rs::Director::get().runningScene()->children().front());
    const std::optional<game::solver::Position> now = game::solver::Position::fromScreen(*screen);
    if (!now) return;  // a ball is still travelling
    if (!m_expected || now->key() != m_expected->key() || m_next >= m_plan.size()) {
        // First move, or the board is not where the plan expects it (someone else touched it).
        const game::solver::Solution solution = game::solver::solve(*now);
        if (!solution.found || solution.moves.empty()) return;
        RS_LOGI(kTag, "plan: %d slides, %d shifts (no solution has fewer than %d slides)",
                solution.slides, solution.shifts, solution.lowerBound);
        m_plan = solution.moves;
        m_next = 0;
        m_expected = now;
    }
    const game::solver::Move& move = m_plan[m_next++];
    game::solver::apply(*m_expected, move);
    const rs::Vec2 from = screen->slotPoint(game::rules::slotForCode(move.code()));
    // Twice the travel a swipe needs.
    const float d = screen->Visible_Size.width * 0.1f;
    rs::Vec2 travel{};
    if (move.kind == game::solver::Move::Kind::Slide) {
        travel = {move.direction < 0 ? -d : d, 0};
    } else {
        travel = {0, move.shift == game::rules::Shift::Down ? -d : d};
    }
    swipe(pixelOf(*screen, from), pixelOf(*screen, from + travel));
    ++m_moves;
    m_wait = m_framesPerMove;
}

}  // namespace rs::desktop
