/*
 * Checks the solver's board model by building positions from text, deals and random play, applying
 * moves and comparing the printed text, slot flags and keys with expected values. Text layouts
 * enter through one helper that reports a refused layout as a test failure. The tests treat a
 * parking column's shift state as part of the position, because it decides which rows its cells
 * face and so which slides are possible. Moves are tested both alone, as text and touch codes, and
 * against positions that must accept or refuse them.
 */
#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "game/puzzle/rules.h"
#include "game/solver/position.h"
#include "game/solver/solver.h"
#include "tests/solver/screen_driver.h"

namespace rs::game::solver {
namespace {

using Rows = std::array<std::string_view, 7>;
using rules::ParkColumn;
using rules::Shift;

// Seven lines of seven characters: the first and last are the levels above row 1 and below row 5,
// and the first and last characters are the parking columns. A dot means no ball, whether or not a
// cell stands there.
constexpr Rows kSolved{".......", ".RRRRR.", ".GGGGG.", ".BBBBB.", ".YYYYY.", ".PPPPP.", "......."};

// A refused layout fails the test with the parser's message but does not stop it; the caller then
// goes on with a default position.
Position fromRows(const Rows& rows, int left = rules::kCentred, int right = rules::kCentred) {
    std::string error;
    const std::optional<Position> p = Position::fromText(rows, left, right, &error);
    EXPECT_TRUE(p.has_value()) << error;
    return p.value_or(Position{});
}

TEST(PositionTest, TextRoundTripsWithBallsOffTheBoardAndShiftedColumns) {
    const Rows rows{"R......", "..RRRR.", ".GGGGGB", ".BBBB..", ".YYYYY.", ".PPPPP.", "......."};
    const Position p = fromRows(rows, rules::kRaised, rules::kCentred);
    std::string expected;
    for (const std::string_view row : rows) expected += std::string(row) + "\n";
    EXPECT_EQ(p.text(), expected + "L1 R2\n");
    // Raised: the left column's top cell stands above row 1 and row 5's slot faces no cell.
    EXPECT_FALSE(p.slotEmpty[rules::parkFlag(ParkColumn::Left, rules::kLevelAbove)]);
    // An empty flag needs both a cell facing the slot and no ball in it, so a false flag means
    // either occupied or blocked.
    EXPECT_TRUE(p.slotEmpty[rules::slotIndex(1, 0)]);
    EXPECT_FALSE(p.slotEmpty[rules::slotIndex(5, 0)]);
    EXPECT_TRUE(p.slotEmpty[rules::slotIndex(3, 6)]);
    EXPECT_FALSE(p.slotEmpty[rules::slotIndex(2, 6)]);
    EXPECT_FALSE(p.solved());
}

TEST(PositionTest, FromTextRefusesLayoutsTheGameCannotShow) {
    struct Case {
        const char* name;
        Rows rows;
        int left;
        int right;
        // A fragment the message must contain; the wording around it is not checked.
        const char* error;
    };
    const Case cases[] = {
        {"short line",
         {"......", ".RRRRR.", ".GGGGG.", ".BBBBB.", ".YYYYY.", ".PPPPP.", "......."},
         2,
         2,
         "7 characters"},
        {"unknown ball",
         {".......", ".RRRRX.", ".GGGGG.", ".BBBBB.", ".YYYYY.", ".PPPPP.", "......."},
         2,
         2,
         "unknown ball"},
        {"off the board mid row",
         {"...R...", ".RRRR..", ".GGGGG.", ".BBBBB.", ".YYYYY.", ".PPPPP.", "......."},
         2,
         2,
         "parking columns"},
        {"above with the column centred",
         {"R......", "..RRRR.", ".GGGGG.", ".BBBBB.", ".YYYYY.", ".PPPPP.", "......."},
         2,
         2,
         "not faced"},
        {"blocked slot holds a ball",
         {".......", ".RRRRR.", ".GGGGG.", ".BBBBB.", ".YYYYY.", "PPPPP..", "......."},
         1,
         2,
         "not faced"},
        {"six of a colour",
         {".......", ".RRRRR.", ".GGGGR.", ".BBBBB.", ".YYYYY.", ".PPPPP.", "......."},
         2,
         2,
         "has 6 balls"},
        {"no such state", kSolved, 0, 2, "1 to 3"},
    };
    // The six-ball case turns one green ball red, leaving 6 red and 4 green, and the message must
    // report the 6.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Position::fromText(c.rows, c.left, c.right, &error).has_value()) << c.name;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
}

TEST(PositionTest, ShiftFreeKeyIgnoresOnlyWhereTheColumnsStand) {
    // Parked balls in both columns, one of them off the board, so shifts carry balls.
    const Position start =
        fromRows({"R......", "..RRRR.", ".GGGGGB", ".BBBB..", ".YYYYY.", ".PPPPP.", "......."},
                 rules::kRaised, rules::kCentred);
    std::mt19937 random(7);
    Position p = start;
    for (int n = 0; n < 200; ++n) {
        // Alternating the columns with a random direction brings them into different combinations
        // of shift states.
        const ParkColumn column = n % 2 == 0 ? ParkColumn::Left : ParkColumn::Right;
        const Shift shift = random() % 2 == 0 ? Shift::Up : Shift::Down;
        const PositionKey before = p.key();
        // A refused shift, such as lowering a lowered column, changes nothing, so its full key has
        // no reason to differ.
        if (!apply(p, Move::shiftOf(column, shift))) continue;
        EXPECT_NE(p.key(), before);
        // Compared with the start rather than the previous step, so the key has to hold over the
        // whole chain of shifts.
        ASSERT_EQ(p.shiftFreeKey(), start.shiftFreeKey()) << p.text();
    }
    // Every slide changes it, from the start and from random positions.
    std::vector<Position> froms{start};
    for (int n = 0; n < 20; ++n) froms.push_back(randomReachable(random, 300));
    for (const Position& from : froms) {
        for (const Move& m : legalMoves(from)) {
            if (m.kind != Move::Kind::Slide) continue;
            // Each slide is applied to its own copy, so every comparison is exactly one slide away
            // from the same position.
            Position next = from;
            ASSERT_TRUE(apply(next, m));
            EXPECT_NE(next.shiftFreeKey(), from.shiftFreeKey()) << m.text() << "\n" << from.text();
        }
    }
    // The same cells in the other column, or another colour, are another state.
    const Position mirrored =
        fromRows({"......R", ".RRRR..", "BGGGGG.", "..BBBB.", ".YYYYY.", ".PPPPP.", "......."},
                 rules::kCentred, rules::kRaised);
    EXPECT_NE(mirrored.shiftFreeKey(), start.shiftFreeKey());
    // The parked blue ball trades colours with the yellow one in row 4, position 5. The occupied
    // cells and the five balls per colour stay the same, so only colour can tell the keys apart.
    const Position recoloured =
        fromRows({"R......", "..RRRR.", ".GGGGGY", ".BBBB..", ".YYYYB.", ".PPPPP.", "......."},
                 rules::kRaised, rules::kCentred);
    EXPECT_NE(recoloured.shiftFreeKey(), start.shiftFreeKey());
}

TEST(PositionTest, DealPutsEachBallsColourOnItsBoardSlot) {
    // The index runs over the board slots row by row and the value is a ball number, five
    // consecutive numbers to a colour. After the swap below, green ball 6 stands in row 1,
    // position 5 and red ball 5 in row 2, position 1.
    std::array<int, 25> order{};
    std::iota(order.begin(), order.end(), 1);
    EXPECT_TRUE(Position::fromDeal(order).solved());  // balls 1..5 are red, row 1 ...
    std::swap(order[4], order[5]);                    // ball 6 (green) to row 1, column 5
    const Position p = Position::fromDeal(order);
    EXPECT_FALSE(p.solved());
    EXPECT_EQ(p.text(), ".......\n.RRRRG.\n.RGGGG.\n.BBBBB.\n.YYYYY.\n.PPPPP.\n.......\nL2 R2\n");
    // With both columns centred after a deal, the parking slots are empty, the board slots are
    // occupied and the flags above and below the board read false.
    for (int flag = 0; flag < rules::kFlags; ++flag) {
        const int pos = rules::positionOf(flag);
        const bool parking = flag < rules::kSlots && (pos == 0 || pos == 6);
        EXPECT_EQ(p.slotEmpty[flag], parking) << flag;
    }
}

TEST(MoveTest, TextRoundTripsAndNamesTheSlotAPlayerTouches) {
    struct Case {
        Move move;
        const char* text;
        int code;
    };
    // A slide's code follows from its row and position: row 5, position 6 gives (5 - 1) * 7 + 6 =
    // 34. The shifts expect 14 and 20, which by the same sum are row 3's two parking slots.
    // Direction is not part of a slide's code.
    const Case cases[] = {
        {Move::slide(1, 0, 1), "slide 1 0 +1", rules::kCodeFirstSlot},
        {Move::slide(5, 6, -1), "slide 5 6 -1", 34},
        {Move::slide(3, 2, -1), "slide 3 2 -1", 16},
        {Move::shiftOf(ParkColumn::Left, Shift::Down), "shift L down", 14},
        {Move::shiftOf(ParkColumn::Right, Shift::Up), "shift R up", 20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.move.text(), c.text);
        EXPECT_EQ(Move::parse(c.text), c.move) << c.text;
        EXPECT_EQ(c.move.code(), c.code) << c.text;
    }
    // Outer blanks, a carriage return and a missing plus sign are accepted.
    EXPECT_EQ(Move::parse("  slide 2 3 1 \r"), Move::slide(2, 3, 1));
    // Rows run from 1 to 5, positions from 0 to 6 and directions are -1 or 1; leftover words make
    // the whole line invalid.
    for (const char* bad : {"", "slide", "slide 0 1 -1", "slide 6 1 -1", "slide 1 7 +1",
                            "slide 1 2 0", "slide 1 2 +2", "slide 1 x -1", "slide 1 2 +1 more",
                            "shift X up", "shift L left", "shift L", "jump 1 2 3"}) {
        EXPECT_FALSE(Move::parse(bad).has_value()) << bad;
    }
}

TEST(MoveTest, MovesTheScreenRefusesChangeNothing) {
    // Both columns lowered: row 1's parking slots face no cell, the left column's bottom cell
    // waits below row 5.
    const Position start =
        fromRows({".......", ".RRRR..", "GGGGG.R", ".BBBBB.", ".YYYYY.", ".PPPP..", "P......"},
                 rules::kLowered, rules::kLowered);
    struct Case {
        const char* name;
        Move move;
    };
    // The blocked slots print as dots, like empty ones, so only the shift state can refuse those
    // moves. The move from the empty slot has a free target, so the missing ball alone refuses it.
    const Case refused[] = {
        {"into a blocked slot", Move::slide(1, 1, -1)},
        {"out of a blocked slot", Move::slide(1, 6, -1)},
        {"left out of a left parking slot", Move::slide(2, 0, -1)},
        {"into an occupied slot", Move::slide(3, 2, -1)},
        {"from an empty slot", Move::slide(5, 6, -1)},
        {"a lowered column down", Move::shiftOf(ParkColumn::Left, Shift::Down)},
    };
    for (const Case& c : refused) {
        Position p = start;
        EXPECT_FALSE(apply(p, c.move)) << c.name;
        EXPECT_EQ(p.text(), start.text()) << c.name;
    }
    // Back to centre: every cell of the column rises a row, the ball below comes level with
    // row 5.
    Position p = start;
    ASSERT_TRUE(apply(p, Move::shiftOf(ParkColumn::Left, Shift::Up)));
    EXPECT_EQ(p.text(), ".......\nGRRRR..\n.GGGG.R\n.BBBBB.\n.YYYYY.\nPPPPP..\n.......\nL2 R3\n");
    // The cell now level with row 2 came up from row 3, where it was empty.
    EXPECT_TRUE(p.slotEmpty[rules::slotIndex(2, 0)]);
    EXPECT_FALSE(p.slotEmpty[rules::slotIndex(5, 0)]);
    // The right column is still lowered, so row 1 has no cell on that side.
    EXPECT_FALSE(p.slotEmpty[rules::slotIndex(1, 6)]);
    const std::vector<Move> legal = legalMoves(p);
    const auto offered = [&](const Move& m) {
        return std::find(legal.begin(), legal.end(), m) != legal.end();
    };
    EXPECT_TRUE(offered(Move::slide(2, 1, -1)));
    EXPECT_TRUE(offered(Move::slide(1, 4, 1)));
    EXPECT_TRUE(offered(Move::shiftOf(ParkColumn::Right, Shift::Up)));
    // Row 1's parked green ball is held in by the red ball at position 1.
    EXPECT_FALSE(offered(Move::slide(1, 0, 1)));
    EXPECT_FALSE(offered(Move::slide(1, 5, 1)));
    EXPECT_FALSE(offered(Move::shiftOf(ParkColumn::Right, Shift::Down)));
}

}  // namespace
}  // namespace rs::game::solver
