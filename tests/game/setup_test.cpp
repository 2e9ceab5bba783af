/*
 * Checks the state of a freshly built puzzle screen before the first touch: field values, layout,
 * draw order, the deal and the ball colours. Most tests call open() to build the screen and then
 * read it through s(), while the tests about repeated or failed construction make a harness and
 * call Play_Screen::make() themselves. Layout is given in design units 768 wide and 1024 high, of
 * which only x is scaled to the surface. Screens built in one process draw their boards from one
 * shared generator, so the order of construction and reset decides which board a screen gets.
 */
#include <algorithm>
#include <ostream>
#include <set>
#include <string>

#include "engine/director.h"
#include "engine/sprite.h"
#include "game/app/globals.h"
#include "game/puzzle/deal.h"
#include "tests/game/puzzle_fixture.h"

namespace rs::game::testing {
namespace {

class SetUpTest : public PuzzleTest {};

TEST_F(SetUpTest, EveryFieldHasItsStartValue) {
    open();  // 1080 x 1920: visible 576 x 1024
    const Play_Screen& p = s();
    EXPECT_EQ(p.Touch_Location, (rs::Vec2{0, 0}));
    EXPECT_EQ(p.Visible_Size, (rs::Size{576, 1024}));
    // The visible width over the design width, 576 / 768 = 0.75. The visible height is already
    // 1024, so y needs no scaling.
    EXPECT_EQ(p.Scale_X, 0.75f);
    EXPECT_EQ(p.Scale_Y, 1.0f);
    EXPECT_EQ(p.Game_State, 1);
    EXPECT_EQ(p.Background->picture(), "PlayScreen_BG.png");
    EXPECT_EQ(p.Home_Btn->picture(), "GameOver_Home.png");
    EXPECT_EQ(p.Replay_Btn->picture(), "GameOver_Play.png");
    EXPECT_EQ(p.Park_Left_Shift, 2);
    EXPECT_EQ(p.Park_Right_Shift, 2);
    // Row lines and balls are numbered from 1, so entry 0 of both arrays stays null and loops over
    // them must start at 1.
    EXPECT_EQ(p.Row_Line[0], nullptr);
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(p.Row_Line[i]->picture(), "Black_Line.png");
    EXPECT_EQ(p.Cut_Line_Left->picture(), "Line_Cut.png");
    EXPECT_EQ(p.Cut_Line_Right->picture(), "Line_Cut.png");
    EXPECT_EQ(p.Ball[0], nullptr);
    for (int i = 1; i <= 25; ++i) ASSERT_NE(p.Ball[i], nullptr);
    for (int j = 0; j < 35; ++j) EXPECT_EQ(p.Hide_Square[j]->picture(), "Hide_Square.png");
    // These coordinates stay in design units even though Scale_X is 0.75 here; the scale is
    // applied when a node is placed, so 50 ends up at 37.5.
    EXPECT_EQ(p.Park_Left_X, 50);
    EXPECT_EQ(p.Park_Right_X, 718);
    EXPECT_EQ(p.Park_Top_Y, 700);
    EXPECT_EQ(p.Park_Bottom_Y, 100);
    const int cols[5] = {184, 284, 384, 484, 584};
    const int rows[5] = {600, 500, 400, 300, 200};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(p.Col_X[i], cols[i]);
        EXPECT_EQ(p.Row_Y[i], rows[i]);
    }
    EXPECT_EQ(p.Touched_Slot, 0);
    // The first and last position of each seven-slot row, for example 14 and 20 in row 3. They
    // start free, while the 25 board slots between them hold balls.
    const std::set<int> parking{0, 6, 7, 13, 14, 20, 21, 27, 28, 34};
    // The loop runs past the 35 slots: flags 35 to 38 belong to no slot of the board and must
    // start false, or a ball could be taken to fit there.
    for (int i = 0; i < 39; ++i) EXPECT_EQ(p.Slot_Empty[i], parking.count(i) == 1) << i;
    EXPECT_EQ(p.Touch_Enabled, 0);
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(p.Color_Done[c], 0);
        for (int j = 0; j < 5; ++j) EXPECT_EQ(p.Color_Code[c][j], 0);
    }
    EXPECT_EQ(p.Game_Started, 0);
    EXPECT_EQ(p.Tap_To_Play->picture(), "Tap_To_Play.png");
    EXPECT_EQ(p.Elapsed_Seconds, 0);
    EXPECT_EQ(p.Seconds_Part, 0);
    EXPECT_EQ(p.Minutes_Part, 0);
    EXPECT_EQ(p.Time_Frame->picture(), "Time_Frame.png");
    EXPECT_EQ(p.Time_Label->text(), "00:00");
    EXPECT_EQ(p.Move_Caption->text(), "MOVE");
    EXPECT_EQ(p.Best_Caption->text(), "BEST");
    EXPECT_EQ(p.Move_Label->text(), "0");
    EXPECT_EQ(p.Best_Label->text(), "0");
    EXPECT_EQ(p.Move_Count, 0);
    // The result nodes do not exist yet, so code that uses them before the game is over must
    // expect null.
    EXPECT_EQ(p.Result_Bg, nullptr);
    EXPECT_EQ(p.Result_Circle, nullptr);
    EXPECT_EQ(p.Result_Frame, nullptr);
    EXPECT_EQ(p.Result_Home_Item, nullptr);
    EXPECT_EQ(p.Result_Play_Item, nullptr);
    EXPECT_EQ(p.Result_Menu, nullptr);
    EXPECT_FALSE(p.Swipe_Armed);
    EXPECT_EQ(p.Touch_Begin, (rs::Vec2{0, 0}));
    EXPECT_EQ(p.Touch_Now, (rs::Vec2{0, 0}));

    EXPECT_FALSE(p.isScheduled("Timer"));
    EXPECT_FALSE(p.isScheduled("Player_Resume"));
    EXPECT_FALSE(p.isScheduled("Game_Over"));
    EXPECT_EQ(h().log().countExact("visiablesize x: 576.000000 y: 1024.000000"), 1);
}

TEST_F(SetUpTest, LabelsUseTheFontSizesAndColours) {
    open();
    struct Expected {
        const rs::Label* label;
        float size;
        rs::Color3 colour;
    };
    const rs::Color3 black{0, 0, 0};
    const rs::Color3 white{255, 255, 255};
    for (const Expected& e :
         {Expected{s().Time_Label, 45, black}, Expected{s().Move_Caption, 45, white},
          Expected{s().Move_Label, 50, white}, Expected{s().Best_Caption, 45, white},
          Expected{s().Best_Label, 50, white}}) {
        EXPECT_EQ(e.label->font(), "Perfectly Together.otf");
        // Point sizes are compared unscaled, although the surface opened here has an x scale of
        // 0.75.
        EXPECT_EQ(e.label->pointSize(), e.size) << e.label->text();
        EXPECT_EQ(e.label->color(), e.colour) << e.label->text();
    }
}

struct SurfaceCase {
    int width;
    int height;
    float unit;  // visible width / 768
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SurfaceCase; a failing case then reads 1080x1920 instead of raw bytes.
void PrintTo(const SurfaceCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height;
}

class SetUpLayoutTest : public PuzzleTest, public ::testing::WithParamInterface<SurfaceCase> {};

TEST_P(SetUpLayoutTest, EveryItemStandsOnItsScreenPointWithItsScaleAndZ) {
    open(GetParam().width, GetParam().height);
    const float u = GetParam().unit;
    // Turns a design point into a screen point. With u = 0.75, (384, 512) becomes (288, 512).
    const auto at = [u](int x, int y) {
        return rs::Vec2{u * static_cast<float>(x), static_cast<float>(y)};
    };
    // Exact float comparison works here because 0.75 and 1.0, and their products with these small
    // whole numbers, have exact binary values.
    const auto check = [&](const rs::Node* n, rs::Vec2 where, int z, bool scaled = true) {
        EXPECT_EQ(n->position(), where) << "z " << z;
        EXPECT_EQ(n->localZOrder(), z);
        EXPECT_EQ(n->scaleX(), scaled ? u : 1.0f);
        EXPECT_EQ(n->scaleY(), 1.0f);
    };
    EXPECT_EQ(s().Scale_X, u);
    check(s().Background, at(384, 512), 0);
    // Six lines enclose five rows: y runs from 650 down to 150, each line halfway between row
    // centres 100 apart.
    for (int i = 1; i <= 6; ++i) check(s().Row_Line[i], at(384, 750 - 100 * i), 5);
    check(s().Cut_Line_Left, at(0, 400), 5);
    check(s().Cut_Line_Right, at(768, 400), 5);
    const int xs[7] = {50, 184, 284, 384, 484, 584, 718};
    // Seven squares per row, parking columns included. Square 16 gives column 2 and row 2, so
    // (284, 400) in design units.
    for (int j = 0; j < 35; ++j) check(s().Hide_Square[j], at(xs[j % 7], 600 - 100 * (j / 7)), -1);
    for (int k = 0; k < 25; ++k) {
        // Slot_Order[k] is the number of the ball dealt to the k-th board place, five to a row;
        // the + 1 skips the left parking column. For k = 7 that is x 384, y 500.
        check(s().Ball[s().Slot_Order[k]], at(xs[k % 5 + 1], 600 - 100 * (k / 5)), 5);
    }
    check(s().Time_Frame, at(384, 830), 5);
    check(s().Time_Label, at(384, 830), 5);
    check(s().Move_Caption, at(100, 850), 6);
    check(s().Move_Label, at(100, 800), 6);
    check(s().Best_Caption, at(668, 850), 6);
    check(s().Best_Label, at(668, 800), 6);
    check(s().Tap_To_Play, at(384, 512), 10);
    check(s().Home_Btn, at(284, 60), 6);
    check(s().Replay_Btn, at(484, 60), 6);
}

INSTANTIATE_TEST_SUITE_P(Surfaces, SetUpLayoutTest,
                         ::testing::Values(SurfaceCase{768, 1024, 1.0f},
                                           SurfaceCase{1080, 1920, 0.75f}));

TEST_F(SetUpTest, NarrowSurfacePlacesParkingSlotsAndLinesAtTheScaledPoints) {
    open(1080, 1920);
    EXPECT_EQ(s().Ball[s().Slot_Order[0]]->position(), (rs::Vec2{138, 600}));
    for (int r = 1; r <= 5; ++r) {
        EXPECT_EQ(s().slotPoint(rules::slotIndex(r, 0)).x, 37.5f);
        EXPECT_EQ(s().slotPoint(rules::slotIndex(r, 6)).x, 538.5f);
    }
    EXPECT_EQ(s().Cut_Line_Left->positionX(), 0.0f);
    EXPECT_EQ(s().Cut_Line_Right->positionX(), 576.0f);
}

TEST_F(SetUpTest, DrawsSquaresUnderTheBackdropAndTheOverlayOnTop) {
    open();
    // The renderer's item list is filled by drawing, so one frame must run before it is read.
    h().frames(1);
    const auto& items = h().renderer().lastFrame();
    // A later position in the list means drawn later and so on top; -1 means the node was not
    // drawn.
    const auto indexOf = [&](const rs::Node* n) {
        const auto it = std::find_if(items.begin(), items.end(),
                                     [n](const auto& item) { return item.node == n; });
        return it == items.end() ? -1 : static_cast<int>(it - items.begin());
    };
    const int background = indexOf(s().Background);
    ASSERT_GE(background, 0);
    for (int j = 0; j < 35; ++j) EXPECT_LT(indexOf(s().Hide_Square[j]), background);
    // Both nodes have z 5, so z alone does not put the text above its frame.
    EXPECT_LT(indexOf(s().Time_Frame), indexOf(s().Time_Label));
    for (int i = 1; i <= 25; ++i) EXPECT_LT(indexOf(s().Ball[i]), indexOf(s().Move_Caption));
    EXPECT_EQ(indexOf(s().Tap_To_Play), static_cast<int>(items.size()) - 1);
}

TEST_F(SetUpTest, DealIsAPermutationWithOneBallOnEveryBoardSlot) {
    open();
    // A multiset keeps duplicates, so a ball dealt twice shows up as a count of 2.
    std::multiset<int> dealt(std::begin(s().Slot_Order), std::end(s().Slot_Order));
    for (int i = 1; i <= 25; ++i) EXPECT_EQ(dealt.count(i), 1u) << i;
    for (int r = 1; r <= 5; ++r) {
        for (int p = 0; p < 7; ++p) {
            const int index = rules::slotIndex(r, p);
            const bool board = p >= 1 && p <= 5;
            EXPECT_EQ(ballAt(index) != 0, board) << index;
            if (board) {
                // Converts row and position to the deal's index without parking slots: row 2,
                // position 3 gives 5 * 1 + 3 - 1 = 7.
                EXPECT_EQ(ballAt(index), s().Slot_Order[5 * (r - 1) + p - 1]);
            }
        }
    }
    // One "-->  %d" line per entry, in order.
    std::vector<std::string> lines;
    for (const auto& line : h().log().lines()) {
        // Searching backwards from position 0 can match only at the start of the message, which
        // makes this a prefix test.
        if (line.message.rfind("-->  ", 0) == 0) lines.push_back(line.message);
    }
    ASSERT_EQ(lines.size(), 25u);
    for (int k = 0; k < 25; ++k) EXPECT_EQ(lines[k], "-->  " + std::to_string(s().Slot_Order[k]));
}

TEST_F(SetUpTest, AFreshProcessDealsTheSameFirstAndSecondBoards) {
    const auto deal = [] {
        std::array<int, 25> order{};
        auto screen = Play_Screen::make();
        std::copy(std::begin(screen->Slot_Order), std::end(screen->Slot_Order), order.begin());
        return order;
    };
    rs::testing::Harness harness;
    const auto first = deal();
    const auto second = deal();
    // Puts the generator back to its start; without this the next deal would be the third board,
    // not the first again.
    rs::game::resetProcessValues();  // a new process
    EXPECT_EQ(deal(), first);
    EXPECT_EQ(deal(), second);
    // Guards the two checks above, which a generator that repeats one board would also pass.
    EXPECT_NE(first, second);
}

TEST_F(SetUpTest, ColourBoundariesFallAfterEveryFifthBall) {
    open();
    for (int i = 1; i <= 25; ++i) {
        // Integer division groups the balls in fives: ball 5 gives 4 / 5 + 1 = 1, ball 6 gives 5 /
        // 5 + 1 = 2.
        const int colour = (i - 1) / 5 + 1;
        EXPECT_EQ(s().Ball[i]->tag(), 100 * colour) << i;
        EXPECT_EQ(s().Ball[i]->picture(), "Ball_" + std::to_string(colour) + ".png") << i;
    }
    EXPECT_EQ(s().Ball[5]->tag(), 100);
    EXPECT_EQ(s().Ball[6]->tag(), 200);
    EXPECT_EQ(s().Ball[10]->tag(), 200);
    EXPECT_EQ(s().Ball[11]->tag(), 300);
    EXPECT_EQ(s().Ball[15]->tag(), 300);
    EXPECT_EQ(s().Ball[16]->tag(), 400);
    EXPECT_EQ(s().Ball[20]->tag(), 400);
    EXPECT_EQ(s().Ball[21]->tag(), 500);
}

TEST_F(SetUpTest, BestLabelShowsTheStoredBest) {
    // Set before open(), because the label's text is expected to be right as soon as the screen is
    // built.
    LEVEL_HSCORE = 40;
    open();
    EXPECT_EQ(s().Best_Label->text(), "40");
}

TEST_F(SetUpTest, FailedLayerSetUpGivesNoScreenAndDealsNothing) {
    rs::testing::Harness harness;
    rs::Layer::failNextSetUps(1);
    EXPECT_EQ(Play_Screen::make(), nullptr);
    // Armed again for makeScene(), since one failure is requested at a time.
    rs::Layer::failNextSetUps(1);
    EXPECT_EQ(Play_Screen::makeScene(), nullptr);
    EXPECT_EQ(harness.log().count("-->  "), 0);
    bool logged = false;
    for (const auto& line : harness.log().lines()) {
        logged = logged || (line.level == rs::LogLevel::Error && line.tag == rs::game::kLogTag);
    }
    EXPECT_TRUE(logged);

    // The generator was not touched: the next screen gets the first board of the process.
    const auto screen = Play_Screen::make();
    // The reset must follow the construction of the screen. Done earlier, it would hide any board
    // the two failed attempts had drawn, and the comparison would prove nothing.
    rs::game::resetDealGenerator();
    const auto first = rs::game::dealBoard();
    EXPECT_TRUE(std::equal(first.begin(), first.end(), std::begin(screen->Slot_Order)));
}

}  // namespace
}  // namespace rs::game::testing
