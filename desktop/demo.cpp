/*
 * Plays the game without a player, by taps and swipes made through m_finger. Each beforeFrame()
 * call starts at most one gesture: a tap on the menu's button, the first tap on the play screen,
 * then one move of the solver's plan at a time. playNext() keeps the plan, the place in it and the
 * position expected next, and solves again when the board differs.
 */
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
using game::keys::pixelOf;

}  // namespace

// Fewer than 3 frames are raised to 3, so an argument of 0 or 1 still leaves a pause.
Demo::Demo(int framesPerMove) : m_framesPerMove(std::max(framesPerMove, 3)) {}

void Demo::beforeFrame() {
    rs::Director& d = rs::Director::get();
    // The pause does not count down while the finger reports it is busy. With m_wait at 3, three
    // further calls bring it to 0 and the fourth may act.
    if (m_finger.beforeFrame()) return;
    if (m_wait > 0) {
        --m_wait;
        return;
    }
    rs::Scene* scene = d.runningScene();
    // The child count is checked because front() on an empty list is undefined.
    if (m_finished || scene == nullptr || d.inputBlocked() || scene->childCount() == 0) return;
    rs::Node* layer = scene->children().front();

    if (auto* menu = dynamic_cast<HelloWorld*>(layer)) {
        // Play, once the button has come to rest on the screen.
        const rs::Sprite* play = menu->Play_Btn;
        if (!menu->Menu_Active || play == nullptr || play->runningActionCount() != 0 ||
            play->positionX() > menu->Visible_Size.width) {
            return;
        }
        m_finger.tap(pixelOf(*menu, play->position()));
        m_wait = m_framesPerMove;
        return;
    }
    auto* screen = dynamic_cast<Play_Screen*>(layer);
    if (screen == nullptr) return;
    // m_finished makes later calls return early, so the result is logged once.
    if (screen->Game_State == 1000) {
        m_finished = true;
        RS_LOGI(kTag, "solved in %d moves", screen->Move_Count);
        return;
    }
    if (screen->Game_State != 1) return;
    if (screen->Game_Started == 0) {
        // The first tap, between the counters and the board.
        m_finger.tap(pixelOf(*screen, game::keys::firstTapPoint(*screen)));
        m_wait = m_framesPerMove;
        return;
    }
    playNext();
}

// Relies on beforeFrame() having just found a Play_Screen as the scene's first child; the cast is
// not checked again.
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
    // Moves the expected position on at once; the next call compares the board with it after the
    // swipe has played out.
    game::solver::apply(*m_expected, move);
    const int slot = game::rules::slotForCode(move.code());
    if (move.kind == game::solver::Move::Kind::Slide) {
        // Only the sign of the direction counts: -2 gives -1, while 0 or 2 gives 1.
        m_finger.swipeSlot(*screen, slot, move.direction < 0 ? -1 : 1, 0);
    } else {
        m_finger.swipeSlot(*screen, slot, 0, move.shift == game::rules::Shift::Down ? -1 : 1);
    }
    ++m_moves;
    m_wait = m_framesPerMove;
}

}  // namespace rs::desktop
