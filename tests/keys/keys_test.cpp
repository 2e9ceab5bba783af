// Keyboard play on a headless director: every key is played against the touch sequence it
// stands for, from the same position, and the state lines must match; the ring follows the
// ball; the lines said for a screen reader; nothing of it after touch play.

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "desktop/hint.h"
#include "desktop/state_json.h"
#include "engine/director.h"
#include "game/app/globals.h"
#include "game/keys/focus_ring.h"
#include "game/keys/keyboard.h"
#include "game/keys/speech.h"
#include "game/menu/hello_world.h"
#include "tests/game/puzzle_fixture.h"

namespace rs::game::testing {
namespace {

namespace rules = rs::game::rules;
using keys::Keyboard;
using rules::slotIndex;
using rules::Swipe;

// Puts one keyboard beside the puzzle fixture. A test presses keys, then steps frames so that the
// keyboard can act on them, and only then reads focus, state or the spoken lines.
class KeysTest : public PuzzleTest {
protected:
    /// Frames as the program runs them: the keyboard first, then the frame.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            m_keys.beforeFrame();
            h().frames(1);
        }
    }
    // A name that does not parse fails the test, but the ASSERT returns from this helper only; the
    // test itself goes on.
    void press(const char* name) {
        const auto p = keys::parsePress(name);
        ASSERT_TRUE(p.has_value()) << name;
        m_keys.press(*p);
    }
    /// The ring from its first place (row 3, position 3) to `slot`, by arrows: one frame.
    void ringTo(int slot) {
        // The first key only shows the ring, so Space uses that up and each arrow after it counts.
        // For row 1, position 0 the differences are -2 and -3: two times Up, three times Left.
        // This holds only while the ring is hidden and still at its first place.
        press("Space");
        const int rows = rules::rowOf(slot) - 3;
        const int positions = rules::positionOf(slot) - 3;
        for (int i = 0; i < std::abs(rows); ++i) press(rows > 0 ? "Down" : "Up");
        for (int i = 0; i < std::abs(positions); ++i) press(positions > 0 ? "Right" : "Left");
        step(1);
    }
    /// What a finger does, frame by frame as the keyboard's finger does it.
    void fingerSwipe(int slot, Swipe direction) {
        const Vec2 from = s().slotPoint(slot);
        fingerGesture(from, from + travel(direction));
    }
    void fingerTap(Vec2 scenePoint) { fingerGesture(scenePoint, scenePoint); }
    // Down, move and up take one frame each, three in all. That is why the key runs step 3 frames
    // after a press before the wait that both runs share. The same pointer number joins the three
    // events into one gesture, and a tap is a gesture that ends where it began.
    void fingerGesture(Vec2 from, Vec2 to) {
        const Vec2 a = h().pixelOf(from);
        const Vec2 b = h().pixelOf(to);
        h().down(a.x, a.y, 3);
        step(1);
        h().move(b.x, b.y, 3);
        step(1);
        h().up(b.x, b.y, 3);
        step(1);
    }
    /// A new puzzle screen as in a new process: both runs of a case get the same deal.
    void fresh() {
        rs::game::resetProcessValues();
        ASSERT_NO_FATAL_FAILURE(open());
    }
    std::optional<int> focus() const { return keys::focusedSlot(Director::get().runningScene()); }
    /// The state line without its `focus` (the one field keys add).
    std::string state() {
        const std::string line = rs::desktop::stateJson(Director::get().frameCount(), &h().audio());
        // Removes for example "focus":17, or "focus":null, together with the comma, so it depends
        // on another field following focus.
        return std::regex_replace(line, std::regex(R"("focus":(null|\d+),)"), "");
    }
    // Taking the lines also empties the list, so each call returns what was said since the one
    // before. Tests call it bare to drop lines they do not check.
    std::vector<std::string> said() { return h().announcer().take(); }

    Keyboard m_keys;
};

// Row 1 has a ball in each parking slot, row 2 an empty last slot.
const std::array<std::string, 5> kBoard = {"R.RRRRG", ".GGGG..", ".BBBBB.", ".YYYYY.", ".PPPPP."};

// In these cases the ring and the touch start from the same slot. The ring ends one slot further
// when a ball moved, and stays where it was after a refusal or a column shift.
struct Case {
    const char* name;
    int ring;         // the slot the ring is taken to
    const char* key;  // pressed there
    int touchSlot;    // the touch: a swipe from this slot...
    Swipe touch;      // ...this way
    std::optional<int> focusAfter;
};

TEST_F(KeysTest, EachKeyEqualsTheTouchesItStandsFor) {
    // The strings of kBoard are rows 1 to 5 and their characters positions 0 to 6. Row 2 is
    // ".GGGG..", so the ball at position 4 can slide to 5. In row 3, ".BBBBB.", position 1 is
    // full, so the slide from 2 to the left is refused.
    const Case cases[] = {
        {"slide right into an empty slot", slotIndex(2, 4), "Shift+Right", slotIndex(2, 4),
         Swipe::Right, slotIndex(2, 5)},
        {"slide left into the emptied slot", slotIndex(1, 2), "Shift+Left", slotIndex(1, 2),
         Swipe::Left, slotIndex(1, 1)},
        {"slide out of the parking slot", slotIndex(1, 0), "Shift+Right", slotIndex(1, 0),
         Swipe::Right, slotIndex(1, 1)},
        {"refused: into a full slot", slotIndex(3, 2), "Shift+Left", slotIndex(3, 2), Swipe::Left,
         slotIndex(3, 2)},
        {"refused: the row ends", slotIndex(1, 6), "Shift+Right", slotIndex(1, 6), Swipe::Right,
         slotIndex(1, 6)},
        {"left column up", slotIndex(1, 0), "Shift+Up", slotIndex(1, 0), Swipe::Up,
         slotIndex(1, 0)},
        {"right column down", slotIndex(4, 6), "Shift+Down", slotIndex(4, 6), Swipe::Down,
         slotIndex(4, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // By touch.
        ASSERT_NO_FATAL_FAILURE(fresh());
        ASSERT_NO_FATAL_FAILURE(layout(kBoard));
        ASSERT_NO_FATAL_FAILURE(startGame());
        // Matches the single frame that ringTo spends in the key run and keeps the frame counts
        // equal.
        step(1);
        fingerSwipe(c.touchSlot, c.touch);
        step(30);
        const std::string byTouch = state();
        // The keyboard runs during the touch play as well, yet it must neither show a ring nor
        // speak.
        EXPECT_EQ(focus(), std::nullopt);
        EXPECT_TRUE(said().empty());
        // By key, from the same position.
        ASSERT_NO_FATAL_FAILURE(fresh());
        ASSERT_NO_FATAL_FAILURE(layout(kBoard));
        ASSERT_NO_FATAL_FAILURE(startGame());
        ringTo(c.ring);
        ASSERT_EQ(focus(), c.ring);
        press(c.key);
        // These 3 frames stand for the three of fingerSwipe; the 30 after them match the wait of
        // the touch run.
        step(3);
        step(30);
        EXPECT_EQ(state(), byTouch);
        EXPECT_EQ(focus(), c.focusAfter);
        expectConsistentBoard();
    }
}

TEST_F(KeysTest, TheButtonKeysEqualTaps) {
    struct ButtonCase {
        const char* name;
        const char* key;
        // A function and not a point, because each run opens a new screen and the buttons have to
        // be looked up on that one.
        std::function<Vec2(const Play_Screen&)> at;
        // The first tap is what starts a game, so those cases must begin without startGame; Home
        // and R are pressed during play.
        bool started;
    };
    const ButtonCase cases[] = {
        {"Enter is the first tap", "Enter",
         [](const Play_Screen& p) { return p.screenPoint(384, 760); }, false},
        {"Space is the first tap", "Space",
         [](const Play_Screen& p) { return p.screenPoint(384, 760); }, false},
        {"Home", "Home", [](const Play_Screen& p) { return p.Home_Btn->position(); }, true},
        {"R replays", "R", [](const Play_Screen& p) { return p.Replay_Btn->position(); }, true},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(fresh());
        if (c.started) {
            ASSERT_NO_FATAL_FAILURE(startGame());
        }
        fingerTap(c.at(s()));
        step(40);
        const std::string byTouch = state();
        ASSERT_NO_FATAL_FAILURE(fresh());
        if (c.started) {
            ASSERT_NO_FATAL_FAILURE(startGame());
        }
        press(c.key);
        step(3);
        step(40);
        EXPECT_EQ(state(), byTouch);
    }
}

TEST_F(KeysTest, TheResultPanelKeysEqualTaps) {
    struct PanelCase {
        const char* key;
        bool home;
    };
    for (const PanelCase c : {PanelCase{"Enter", false}, PanelCase{"Home", true}}) {
        SCOPED_TRACE(c.key);
        std::string byTouch;
        // Touch goes first because its state is the standard that the key run is compared with.
        for (const bool byKey : {false, true}) {
            ASSERT_NO_FATAL_FAILURE(fresh());
            ASSERT_NO_FATAL_FAILURE(nearlySolved());
            ASSERT_NO_FATAL_FAILURE(startGame());
            // In both runs the puzzle is finished by touch: sliding slot 0 to the right solves the
            // board of nearlySolved. So no ring is showing when the result panel comes up.
            fingerSwipe(0, Swipe::Right);
            step(150);
            ASSERT_NE(s().Result_Bg, nullptr);
            EXPECT_EQ(focus(), std::nullopt);
            if (byKey) {
                press(c.key);
                step(3);
            } else {
                const rs::MenuItem* item = c.home ? s().Result_Home_Item : s().Result_Play_Item;
                // The item's position is relative to its menu, so it is turned into a scene point
                // before the tap.
                fingerTap(s().Result_Menu->toWorldSpace(item->position()));
            }
            step(20);
            if (byKey) {
                EXPECT_EQ(state(), byTouch);
            } else {
                byTouch = state();
                // The panel's buttons did what they do.
                EXPECT_EQ(runningLayer<HelloWorld>() != nullptr, c.home) << byTouch;
                EXPECT_EQ(runningLayer<Play_Screen>() != nullptr, !c.home) << byTouch;
            }
        }
    }
}

TEST_F(KeysTest, TheMenuKeysEqualTaps) {
    struct MenuCase {
        // Places not filled in the table are null, and the loops over the keys skip them.
        const char* keys[3];
        int button;  // 0 play, 1 sound, 2 how to play
    };
    // The first Tab lands on play. From there a second Tab goes to how to play, and Shift+Tab goes
    // to sound; Enter then presses the button that was reached.
    const MenuCase cases[] = {
        {{"Enter"}, 0},
        {{"Space"}, 0},
        {{"S"}, 1},
        {{"?"}, 2},
        {{"F1"}, 2},
        {{"Tab", "Enter"}, 0},
        {{"Tab", "Tab", "Enter"}, 2},
        {{"Tab", "Shift+Tab", "Enter"}, 1},
    };
    for (const MenuCase& c : cases) {
        // The second key is added only if there is one, since building a string from a null
        // pointer is undefined.
        SCOPED_TRACE(std::string(c.keys[0]) + (c.keys[1] ? std::string(" ") + c.keys[1] : ""));
        std::string byTouch;
        for (const bool byKey : {false, true}) {
            ASSERT_NO_FATAL_FAILURE(fresh());
            // The fresh puzzle screen is replaced outright, without a fade, and the 200 frames
            // give the menu time to settle before any input.
            Director::get().replaceScene(HelloWorld::makeScene());
            step(200);
            auto* menu = runningLayer<HelloWorld>();
            ASSERT_NE(menu, nullptr);
            if (byKey) {
                // The keys of a case are all pressed before the first frame, so a sequence takes
                // the same 3 frames as one tap.
                for (const char* k : c.keys) {
                    if (k != nullptr) press(k);
                }
                step(3);
            } else {
                // The numbers are those noted in MenuCase; Rank_Btn is the button tapped for how
                // to play.
                const rs::Sprite* button = c.button == 0   ? menu->Play_Btn
                                           : c.button == 1 ? menu->Sound_Btn
                                                           : menu->Rank_Btn;
                fingerTap(button->position());
            }
            step(60);
            if (byKey) {
                EXPECT_EQ(state(), byTouch);
            } else {
                byTouch = state();
            }
        }
    }
}

TEST_F(KeysTest, ArrowsMoveTheRingOverAllSlotsAndStopAtTheEdges) {
    ASSERT_NO_FATAL_FAILURE(fresh());
    ASSERT_NO_FATAL_FAILURE(startGame());
    // The first key shows the ring where it stands and does nothing else.
    press("Left");
    step(1);
    EXPECT_EQ(focus(), slotIndex(3, 3));
    // From row 3, position 3 three steps left and two up reach the corner; the presses beyond that
    // must stop at the edge and not wrap. The way back overshoots too, with 8 presses for 6
    // positions and 6 presses for 4 rows.
    for (int i = 0; i < 5; ++i) press("Left");
    for (int i = 0; i < 4; ++i) press("Up");
    step(1);
    EXPECT_EQ(focus(), slotIndex(1, 0));
    for (int i = 0; i < 8; ++i) press("Right");
    for (int i = 0; i < 6; ++i) press("Down");
    step(1);
    EXPECT_EQ(focus(), slotIndex(5, 6));
    // Plain arrows move the ring and never a ball, so no move is counted.
    EXPECT_EQ(s().Move_Count, 0);
}

TEST_F(KeysTest, WhatIsSaidForFocusSlideShiftRefusalAndSolve) {
    ASSERT_NO_FATAL_FAILURE(fresh());
    ASSERT_NO_FATAL_FAILURE(layout({"R.RRRR.", ".GGGGG.", ".BBBBB.", ".YYYYY.", ".PPPPP."}));
    press("Enter");
    step(3);
    // The key that starts the game also shows the ring, so one line tells of both.
    EXPECT_EQ(said(), std::vector<std::string>{"Game started. Row 3, position 3: blue drop."});
    press("Up");
    press("Up");
    press("Left");
    step(1);
    // Three presses before a single frame still give three lines, in the order of the keys.
    EXPECT_EQ(said(), (std::vector<std::string>{"Row 2, position 3: green leaf.",
                                                "Row 1, position 3: red heart.",
                                                "Row 1, position 2: red heart."}));
    // Row 1 is "R.RRRR.", so the heart under the ring at position 2 has the empty position 1 to go
    // to.
    press("Shift+Left");
    step(3);
    EXPECT_EQ(said(),
              std::vector<std::string>{"Red heart slid left to row 1, position 1. 1 move."});
    EXPECT_EQ(focus(), slotIndex(1, 1));
    step(20);
    press("Shift+Left");  // the parking slot is full
    step(3);
    EXPECT_EQ(said(),
              std::vector<std::string>{"No move left: row 1, left parking column is full."});
    press("Left");
    press("Shift+Down");
    step(4);
    // The count stays at 1 move: shifting a parking column is spoken but not counted.
    EXPECT_EQ(said(), (std::vector<std::string>{"Row 1, left parking column: red heart.",
                                                "The left parking column shifted down. 1 move."}));
    step(20);
    press("Shift+Up");
    step(4);
    press("Shift+Down");  // from centre again, down and then once more is the end
    step(20);
    press("Shift+Down");
    step(20);
    press("Shift+Down");
    step(4);
    const std::vector<std::string> shifts = said();
    // One line for each of the four presses above, whether it shifted or was refused.
    ASSERT_EQ(shifts.size(), 4u);
    EXPECT_EQ(shifts[3], "No shift: the left parking column goes no further down.");
    press("L");
    press("T");
    step(1);
    const std::vector<std::string> asked = said();
    ASSERT_EQ(asked.size(), 2u);
    // rfind from position 0 tests for a beginning, so only the start of the row's description is
    // fixed here.
    EXPECT_EQ(asked[0].rfind("Row 1: left parking ", 0), 0u) << asked[0];
    // The time is read from the label, so the test fixes the wording and not the value of the
    // clock. The count is still 1 after five presses that shift or try to shift a column.
    EXPECT_EQ(asked[1], "Time " + s().Time_Label->text() + ", 1 move.");
    press("Shift+Up");  // back to centre: the parked red heart faces row 1 again
    step(20);
    // Drops the line about the shift so that the next check sees the three keys below and nothing
    // else.
    said();
    press("Right");
    press("Right");
    press("Shift+Left");
    step(3);
    EXPECT_EQ(said(), (std::vector<std::string>{"Row 1, position 1: red heart.",
                                                "Row 1, position 2: empty.",
                                                "No move left: row 1, position 2 is empty."}));
    // Row 1 reads "RR.RRR." here. Sliding position 1 to the right gives "R.RRRR.", and sliding the
    // parked heart after it gives ".RRRRR.", which solves the puzzle.
    press("Left");
    press("Shift+Right");
    step(20);
    EXPECT_EQ(focus(), slotIndex(1, 2));
    press("Left");
    press("Left");
    press("Shift+Right");
    step(150);
    ASSERT_NE(s().Result_Bg, nullptr);
    // The ring goes away once the result panel is up.
    EXPECT_EQ(focus(), std::nullopt);
    const std::vector<std::string> end = said();
    // Six lines: the first Left, a slide, two more Lefts, the second slide and the solve. That
    // puts the slides at 1 and 4 and the solve at 5.
    ASSERT_EQ(end.size(), 6u);
    EXPECT_EQ(end[1], "Red heart slid right to row 1, position 2. 2 moves.");
    EXPECT_EQ(end[4], "Red heart slid right to row 1, position 1. 3 moves.");
    EXPECT_EQ(end[5], "Solved in 3 moves, time " + s().Time_Label->text() + ". Best " +
                          s().Best_Label->text() + ".");
}

TEST_F(KeysTest, TouchPlayShowsNoRingAndSaysNothing) {
    ASSERT_NO_FATAL_FAILURE(fresh());
    ASSERT_NO_FATAL_FAILURE(mixedRows());
    ASSERT_NO_FATAL_FAILURE(startGame());
    // The touch path with the keyboard running beside it, as in the program.
    for (int i = 0; i < 8; ++i) {
        fingerSwipe(slotIndex(1, 5), i % 2 == 0 ? Swipe::Right : Swipe::Left);
        step(15);
    }
    fingerSwipe(slotIndex(1, 0), Swipe::Up);
    step(150);
    EXPECT_EQ(focus(), std::nullopt);
    // Stronger than an empty focus: no ring object may exist on this screen at all.
    EXPECT_EQ(keys::FocusRing::of(s()), nullptr);
    EXPECT_TRUE(said().empty());
    // Shows that the swipes really moved something; otherwise the silence would prove nothing.
    EXPECT_GT(s().Move_Count, 0);
}

TEST_F(KeysTest, ATouchHidesTheRingAndTheNextKeyShowsItAgain) {
    ASSERT_NO_FATAL_FAILURE(fresh());
    ASSERT_NO_FATAL_FAILURE(startGame());
    ringTo(slotIndex(2, 4));
    ASSERT_EQ(focus(), slotIndex(2, 4));
    // Tells the keyboard directly that a pointer was used; the ring must be gone at once, without
    // a frame in between.
    m_keys.pointerUsed();
    EXPECT_EQ(focus(), std::nullopt);
    said();
    // The next key shows the ring where it was, without moving it.
    press("Right");
    step(1);
    // Right would have led to position 5; still being at 4 shows that the key was spent on
    // bringing the ring back.
    EXPECT_EQ(focus(), slotIndex(2, 4));
    EXPECT_EQ(said(), std::vector<std::string>{
                          "Row 2, position 4: " + keys::colourName(ballAt(slotIndex(2, 4))) + "."});
}

TEST_F(KeysTest, AHintTakesTheRingToTheMoveSoShiftAndAnArrowMakeIt) {
    ASSERT_NO_FATAL_FAILURE(fresh());
    ASSERT_NO_FATAL_FAILURE(nearlySolved());
    ASSERT_NO_FATAL_FAILURE(startGame());
    // Puts the keyboard in use with the ring at its first place, and its line is dropped, so what
    // follows is due to the hint alone.
    press("Space");
    step(1);
    said();
    const auto move = rs::desktop::showHint();
    ASSERT_TRUE(move.has_value());
    // The hint names its move by a code, which slotForCode turns into the slot where the ring has
    // to stand.
    EXPECT_EQ(focus(), rules::slotForCode(move->code()));
    EXPECT_EQ(said(), std::vector<std::string>{
                          "Hint: slide right from Row 1, left parking column: red heart."});
    // Plain Shift and arrow, with no arrows before it: the slide works only because the hint has
    // already moved the ring. It also solves the board, so the result panel must appear.
    press("Shift+Right");
    step(150);
    EXPECT_NE(s().Result_Bg, nullptr);
}

TEST(KeyNames, ScriptNamesParse) {
    using Key = keys::Press::Key;
    struct Name {
        const char* text;
        // Empty means that the name must be refused.
        std::optional<keys::Press> press;
    };
    // Named keys must match in case, so "left" is refused, while a letter is stored as a capital:
    // "h" gives 'H'. Enter and Return are the same key. Shift is accepted as a prefix but not
    // without a key after it, Ctrl is not accepted, and "!" is refused although "?" is a key.
    const Name names[] = {
        {"Left", keys::Press{Key::Left, 0, false}},
        {"Shift+Right", keys::Press{Key::Right, 0, true}},
        {"Enter", keys::Press{Key::Enter, 0, false}},
        {"Return", keys::Press{Key::Enter, 0, false}},
        {"h", keys::Press{Key::Char, 'H', false}},
        {"?", keys::Press{Key::Char, '?', false}},
        {"Shift+Tab", keys::Press{Key::Tab, 0, true}},
        {"left", std::nullopt},
        {"Shift+", std::nullopt},
        {"Ctrl+Left", std::nullopt},
        {"", std::nullopt},
        {"!", std::nullopt},
    };
    // Two empty optionals compare equal, so the same check covers names that parse and names that
    // do not.
    for (const Name& n : names) EXPECT_EQ(keys::parsePress(n.text), n.press) << n.text;
}

}  // namespace
}  // namespace rs::game::testing
