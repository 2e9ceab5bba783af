/*
 * Runs a puzzle screen in a headless harness and plays it by touch. open() comes first, since h()
 * and s() dereference pointers it sets; place() or layout() may then overwrite the dealt board,
 * and startGame(), swipes and runTimeline() feed in touches while stepping frames. Board queries
 * compare positions exactly, so they answer for balls at rest. The screen pointer is borrowed: its
 * scene belongs to the director, and the pointer can go stale once another scene takes over.
 */
#include "tests/game/puzzle_fixture.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "engine/director.h"
#include "game/app/globals.h"

namespace rs::game::testing {

PuzzleTest::PuzzleTest() {
    // Tests may set globals between construction and open(), because open() does not reset them.
    rs::game::resetProcessValues();
}

PuzzleTest::~PuzzleTest() {
    m_screen = nullptr;
    m_harness.reset();
    rs::game::resetProcessValues();
}

rs::testing::HarnessOptions PuzzleTest::surface(int width, int height) {
    rs::testing::HarnessOptions options;
    options.surfaceWidth = width;
    options.surfaceHeight = height;
    return options;
}

void PuzzleTest::open(rs::testing::HarnessOptions options, const Prepare& prepare) {
    m_screen = nullptr;
    m_harness.reset();  // one harness at a time
    m_harness = std::make_unique<rs::testing::Harness>(std::move(options));
    // Runs before makeScene(), so the screen is built with the adjusted harness.
    if (prepare) prepare(*m_harness);
    std::unique_ptr<rs::Scene> scene = Play_Screen::makeScene();
    ASSERT_NE(scene, nullptr);
    m_screen = dynamic_cast<Play_Screen*>(scene->children().front());
    ASSERT_NE(m_screen, nullptr);
    rs::Director::get().runWithScene(std::move(scene));
    h().frames(1);
}

void PuzzleTest::open(int surfaceWidth, int surfaceHeight, const Prepare& prepare) {
    ASSERT_NO_FATAL_FAILURE(open(surface(surfaceWidth, surfaceHeight), prepare));
}

void PuzzleTest::startGame() {
    ASSERT_NE(m_screen, nullptr) << "no puzzle screen: open() failed";
    // Between the top counters and the board: no button, square or line there.
    h().tap(s().screenPoint(384, 760));
    ASSERT_EQ(s().Game_Started, 1);
}

rs::Vec2 PuzzleTest::travel(rules::Swipe direction, float fraction) const {
    // Vertical travel is measured from the width too: a visible width of 576 gives 57.6 in each
    // direction. Scene y grows upwards, hence the negative Down.
    const float d = m_screen->Visible_Size.width * fraction;
    switch (direction) {
        case rules::Swipe::Left:
            return {-d, 0};
        case rules::Swipe::Right:
            return {d, 0};
        case rules::Swipe::Down:
            return {0, -d};
        case rules::Swipe::Up:
            return {0, d};
        case rules::Swipe::None:
            break;
    }
    return {};
}

void PuzzleTest::swipeAt(rs::Vec2 from, rules::Swipe direction, int touchId) {
    h().swipe(from, from + travel(direction), touchId);
}

void PuzzleTest::swipeSlot(int index, rules::Swipe direction, int touchId) {
    swipeAt(s().slotPoint(index), direction, touchId);
}

void PuzzleTest::down(rs::Vec2 scene, int id) {
    // tap() and swipe() are given scene points, but single touch events go in as pixels, so these
    // four helpers convert first.
    const rs::Vec2 p = h().pixelOf(scene);
    h().down(p.x, p.y, id);
}

void PuzzleTest::moveTo(rs::Vec2 scene, int id) {
    const rs::Vec2 p = h().pixelOf(scene);
    h().move(p.x, p.y, id);
}

void PuzzleTest::up(rs::Vec2 scene, int id) {
    const rs::Vec2 p = h().pixelOf(scene);
    h().up(p.x, p.y, id);
}

void PuzzleTest::cancel(rs::Vec2 scene, int id) {
    const rs::Vec2 p = h().pixelOf(scene);
    h().cancel(p.x, p.y, id);
}

void PuzzleTest::place(const BallGrid& grid) {
    ASSERT_NE(m_screen, nullptr) << "no puzzle screen: open() failed";
    std::set<int> seen;
    for (int r = 1; r <= 5; ++r) {
        for (int p = 0; p < 7; ++p) {
            const int index = rules::slotIndex(r, p);
            const int ball = grid[r - 1][p];
            s().Slot_Empty[index] = ball == 0;
            if (ball == 0) continue;
            ASSERT_TRUE(ball >= 1 && ball <= 25) << ball;
            ASSERT_TRUE(seen.insert(ball).second) << "ball " << ball << " placed twice";
            s().Ball[ball]->setPosition(s().slotPoint(index));
        }
    }
    // 25 distinct numbers within 1..25 mean that no ball was left where the deal had put it.
    ASSERT_EQ(seen.size(), 25u);
    // These flags have no cell in the grid. Park_Left_Shift is not written here, so place the
    // balls before shifting a column.
    for (int i = rules::kSlots; i < rules::kFlags; ++i) s().Slot_Empty[i] = false;
}

void PuzzleTest::layout(const std::array<std::string, 5>& rows) {
    const std::string letters = "RGBYP";
    std::map<char, int> next{{'R', 1}, {'G', 6}, {'B', 11}, {'Y', 16}, {'P', 21}};
    BallGrid grid{};
    for (int r = 0; r < 5; ++r) {
        ASSERT_EQ(rows[r].size(), 7u) << rows[r];
        for (int p = 0; p < 7; ++p) {
            const char c = rows[r][p];
            if (c == '.') continue;
            ASSERT_NE(letters.find(c), std::string::npos) << c;
            // "R.RRRR." in the first row puts ball 1 in slot 0 and balls 2 to 5 in slots 2 to 5. A
            // sixth red would take number 6, green's first, and place() then finds ball 6 twice if
            // the board has a green.
            grid[r][p] = next[c]++;
        }
    }
    ASSERT_NO_FATAL_FAILURE(place(grid));
}

void PuzzleTest::nearlySolved() {
    ASSERT_NO_FATAL_FAILURE(layout({"R.RRRR.", ".GGGGG.", ".BBBBB.", ".YYYYY.", ".PPPPP."}));
}

void PuzzleTest::mixedRows() {
    ASSERT_NO_FATAL_FAILURE(layout({".RRRRG.", ".RGGGG.", ".BBBBB.", ".YYYYY.", ".PPPPP."}));
}

// Makes 14 swipes: two shift a parking column, and the other 1 + 1 + 4 + 1 + 4 + 1 slide a ball,
// which is the 12 returned.
int PuzzleTest::solveMixedRows() {
    using rules::Swipe;
    const auto slide = [this](int index, Swipe direction) {
        swipeSlot(index, direction);
        h().frames(kSlideFrames);
    };
    slide(5, Swipe::Right);  // green out of row 1 into the right column
    slide(8, Swipe::Left);   // red out of row 2 into the left column
    // Ascending, so each green enters the slot just freed: 9 to 8, then 10 to 9. The reds further
    // down go in descending order for the same reason.
    for (int index = 9; index <= 12; ++index) slide(index, Swipe::Left);
    slide(6, Swipe::Down);   // the right column down: green level with row 2
    slide(13, Swipe::Left);  // green into row 2
    slide(7, Swipe::Up);     // the left column up: red level with row 1
    for (int index = 4; index >= 1; --index) slide(index, Swipe::Right);
    swipeSlot(0, Swipe::Right);  // red into row 1: solved
    return 12;
}

// Steps may be listed in any order. With steps at 3 and 7 it covers frames 0 to 7, eight in all;
// an action that steps no frame or several would shift the later ones.
void PuzzleTest::runTimeline(const std::vector<std::pair<int, std::function<void()>>>& steps) {
    int last = 0;
    for (const auto& step : steps) last = std::max(last, step.first);
    for (int frame = 0; frame <= last; ++frame) {
        bool acted = false;
        for (const auto& [at, action] : steps) {
            if (at != frame) continue;
            ASSERT_FALSE(acted) << "two steps in frame " << frame;
            action();
            acted = true;
        }
        if (!acted) h().frames(1);
    }
}

rs::Vec2 PuzzleTest::linePoint(const rs::Sprite* line) const {
    const rs::Rect box = line->boundingBox();
    const float x = line == m_screen->Cut_Line_Left ? box.maxX() - 1 : box.minX() + 1;
    const float top = m_screen->screenPoint(0, 650).y;
    // Two units below the line's top end if that lies above the limit, else two above its bottom
    // end. With a limit of 650, a line ending at 700 gives 698, while one ending at 640 falls back
    // to minY + 2.
    const float y = box.maxY() - 2 > top ? box.maxY() - 2 : box.minY() + 2;
    return {x, y};
}

int PuzzleTest::ballAt(int index) const {
    const rs::Vec2 p = m_screen->slotPoint(index);
    for (int i = 1; i <= 25; ++i) {
        // Exact comparison: a ball in the middle of a slide counts for no slot.
        if (m_screen->Ball[i]->position() == p) return i;
    }
    return 0;
}

int PuzzleTest::ballAtDesign(int x, int y) const {
    const rs::Vec2 p = m_screen->screenPoint(x, y);
    for (int i = 1; i <= 25; ++i) {
        if (m_screen->Ball[i]->position() == p) return i;
    }
    return 0;
}

void PuzzleTest::expectConsistentBoard() const {
    for (int i = 1; i <= 25; ++i) {
        for (int j = i + 1; j <= 25; ++j) {
            EXPECT_FALSE(m_screen->Ball[i]->position() == m_screen->Ball[j]->position())
                << "balls " << i << " and " << j << " share a point";
        }
    }
    for (int index = 0; index < rules::kSlots; ++index) {
        // One-way check: a slot without a ball may still be flagged as not empty.
        if (m_screen->Slot_Empty[index]) {
            EXPECT_EQ(ballAt(index), 0) << "slot " << index << " is flagged empty";
        }
        if (ballAt(index) != 0) {
            EXPECT_FALSE(m_screen->Slot_Empty[index]) << "slot " << index << " holds a ball";
        }
    }
}

char colourOf(int index) {
    // Integer division groups by five: 5 gives 0, R; 6 gives 1, G; 25 gives 4, P. The index must
    // be 1..25.
    return "RGBYP"[(index - 1) / 5];
}

}  // namespace rs::game::testing
