/*
 * Plays the puzzle screen through taps and swipes in a headless harness and compares what it shows
 * with the solver's model. A test opens a screen, taps the overlay away and then plays moves, each
 * turned into a swipe and followed by enough frames to settle. The harness and the screen pointer
 * last from one open to the next, while the process values and deal generator are global and are
 * reset around each test.
 */
#include "tests/solver/screen_driver.h"

#include "engine/director.h"
#include "game/app/globals.h"
#include "game/puzzle/deal.h"

namespace rs::game::solver::testing {

ScreenTest::ScreenTest() {
    rs::game::resetProcessValues();
    rs::game::resetDealGenerator();
}

// The screen pointer does not own its target, so it is cleared before the harness goes. The
// globals are reset last, which also clears anything the teardown may have written.
ScreenTest::~ScreenTest() {
    m_screen = nullptr;
    m_harness.reset();
    rs::game::resetProcessValues();
    rs::game::resetDealGenerator();
}

void ScreenTest::open() {
    m_screen = nullptr;
    m_harness.reset();  // one harness at a time
    // Assigning the new harness alone would construct it while the old one was still alive, hence
    // the reset first.
    m_harness = std::make_unique<rs::testing::Harness>();
    std::unique_ptr<rs::Scene> scene = Play_Screen::makeScene();
    ASSERT_NE(scene, nullptr);
    m_screen = dynamic_cast<Play_Screen*>(scene->children().front());
    ASSERT_NE(m_screen, nullptr);
    rs::Director::get().runWithScene(std::move(scene));
    h().frames(1);
}

void ScreenTest::startGame() {
    // Between the counters and the board: no button, square or line there.
    h().tap(s().screenPoint(384, 760));
    ASSERT_EQ(s().Game_Started, 1);
}

void ScreenTest::play(const Move& move) {
    const int slot = rules::slotForCode(move.code());
    ASSERT_GE(slot, 0) << move.text();
    const rs::Vec2 from = s().slotPoint(slot);
    // Twice the travel that the screen asks for.
    const float d = s().Visible_Size.width * 0.1f;
    // The y axis points up, so a downward shift travels by -d. At a visible width of 576 points, d
    // is 57.6.
    rs::Vec2 travel{};
    if (move.kind == Move::Kind::Slide) {
        travel = {move.direction < 0 ? -d : d, 0};
    } else {
        travel = {0, move.shift == rules::Shift::Down ? -d : d};
    }
    h().swipe(from, from + travel);
    h().frames(move.kind == Move::Kind::Slide ? kFramesAfterSlide : kFramesAfterShift);
}

Position ScreenTest::position() const {
    const std::optional<Position> p = Position::fromScreen(*m_screen);
    EXPECT_TRUE(p.has_value()) << "a ball is not at rest on a cell";
    return p.value_or(Position{});
}

// Refused moves are swiped too: the model stays as it was, and the screen must match it with an
// unchanged count. Shifts move balls but are not counted.
void ScreenTest::playChecked(Position& model, const std::vector<Move>& moves) {
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const int count = s().Move_Count;
        const bool moved = apply(model, moves[i]);
        play(moves[i]);
        SCOPED_TRACE("move " + std::to_string(i) + ": " + moves[i].text());
        expectScreenIs(model);
        const bool counted = moved && moves[i].kind == Move::Kind::Slide;
        EXPECT_EQ(s().Move_Count, count + (counted ? 1 : 0));
        // Later moves would only repeat the first mismatch. This returns to the caller without
        // stopping the test, so callers check for failure themselves.
        if (::testing::Test::HasFailure()) return;
    }
}

void ScreenTest::expectScreenIs(const Position& model) const {
    EXPECT_EQ(model.text(), position().text());
    for (int flag = 0; flag < rules::kFlags; ++flag) {
        // An off-board flag keeps a stale value while no cell stands there; nothing reads it
        // before the shift that brings a cell there rewrites it.
        if (flag >= rules::kSlots && !flagFaced(flag, model.leftShift, model.rightShift)) continue;
        EXPECT_EQ(model.slotEmpty[flag], m_screen->Slot_Empty[flag]) << "flag " << flag;
    }
}

}  // namespace rs::game::solver::testing
