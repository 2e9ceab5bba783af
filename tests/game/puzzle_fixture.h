#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/puzzle/play_screen.h"
#include "game/puzzle/rules.h"
#include "tests/support/harness.h"

namespace rs::game::testing {

/// Ball index per slot of each row (positions 0..6), 0 for an empty slot.
using BallGrid = std::array<std::array<int, 7>, 5>;

/// Frames a 0.1 s move needs after the frame that started it, and the check pass after a move.
inline constexpr int kSlideFrames = 6;
inline constexpr int kPassFrames = 12;

/// A puzzle screen running in a headless director. Each test starts like a new process.
class PuzzleTest : public ::testing::Test {
public:
    using Prepare = std::function<void(rs::testing::Harness&)>;

protected:
    PuzzleTest();
    ~PuzzleTest() override;

    /// Starts the harness, lets `prepare` adjust it (picture sizes, say), then runs a new
    /// puzzle screen as the first scene.
    void open(rs::testing::HarnessOptions options = {}, const Prepare& prepare = {});
    void open(int surfaceWidth, int surfaceHeight, const Prepare& prepare = {});
    static rs::testing::HarnessOptions surface(int width, int height);
    /// The first tap of the game (it only removes the overlay and starts the clock).
    void startGame();

    rs::testing::Harness& h() { return *m_harness; }
    Play_Screen& s() { return *m_screen; }
    const Play_Screen& s() const { return *m_screen; }
    /// The running scene's layer, when it is of type T (nullptr during a transition).
    template <class T>
    T* runningLayer() const;

    /// A horizontal or vertical travel of 10% of the visible width from slot `index`.
    void swipeSlot(int index, rules::Swipe direction, int touchId = 0);
    void swipeAt(rs::Vec2 from, rules::Swipe direction, int touchId = 0);
    rs::Vec2 travel(rules::Swipe direction, float fraction = 0.1f) const;

    void down(rs::Vec2 scene, int id = 0);
    void moveTo(rs::Vec2 scene, int id = 0);
    void up(rs::Vec2 scene, int id = 0);
    void cancel(rs::Vec2 scene, int id = 0);

    /// Puts the balls where `grid` says, at rest, with the slot flags to match (both parking
    /// columns centred). Every ball 1..25 must appear once.
    void place(const BallGrid& grid);
    /// The same from colour letters R G B Y P and '.', one string of 7 per row; the balls of a
    /// colour are used in index order, row by row.
    void layout(const std::array<std::string, 5>& rows);
    /// A solved board except that red's ball of row 1, column 1 waits in the row's left parking
    /// slot: the swipe right from slot 0 solves it.
    void nearlySolved();

    /// Rows 1 and 2 each hold one ball of the other's colour (row 1 ".RRRRG.", row 2 ".RGGGG."),
    /// the other rows are solved.
    void mixedRows();
    /// Solves `mixedRows()` by real swipes: both balls go through a parking column that is
    /// shifted. Returns the moves made (12); the last one starts in the frame before return.
    int solveMixedRows();
    /// Runs frames 0..last; in a frame listed in `steps` its action runs instead of a plain
    /// frame (a swipe steps exactly one frame).
    void runTimeline(const std::vector<std::pair<int, std::function<void()>>>& steps);
    /// A point on the cut line outside every slot square (needs a line taller than the board).
    rs::Vec2 linePoint(const rs::Sprite* line) const;

    /// The ball standing exactly on slot `index` (0..34), 0 when none.
    int ballAt(int index) const;
    /// The ball standing exactly on a design point, 0 when none.
    int ballAtDesign(int x, int y) const;
    /// Every ball at rest is on its own point, and a slot flagged empty holds no ball.
    void expectConsistentBoard() const;
    /// Effects played since the last call.
    std::vector<std::string> newEffects() { return h().audio().takeNewEffects(); }

private:
    std::unique_ptr<rs::testing::Harness> m_harness;
    Play_Screen* m_screen = nullptr;
};

template <class T>
T* PuzzleTest::runningLayer() const {
    rs::Scene* scene = rs::Director::get().runningScene();
    if (scene == nullptr || scene->isTransition() || scene->childCount() == 0) return nullptr;
    return dynamic_cast<T*>(scene->children().front());
}

/// Colour letter of ball `index`.
char colourOf(int index);

}  // namespace rs::game::testing
