/*
 * Detects a solved board: each colour must fill one whole row across columns 1 to 5. Player_Resume
 * clears Color_Done and checks the colours in turn; compareColour turns ball positions into cell
 * codes, rowTestColour looks for a full row in them, and IS_COMPARE ends the game once all five
 * flags are set, which within one pass can happen only at the last colour.
 */
#include "engine/log.h"
#include "game/app/design.h"
#include "game/app/globals.h"
#include "game/puzzle/play_screen.h"

namespace rules = rs::game::rules;

void Play_Screen::Player_Resume(float /*dt*/) {
    // Only colours found complete in this pass may count towards a solve.
    for (int& done : Color_Done) done = 0;
    RED_COMPARE();
    GREEN_COMPARE();
    BLUE_COMPARE();
    YELLOW_COMPARE();
    PINK_COMPARE();
}

void Play_Screen::RED_COMPARE() {
    compareColour(0);
}
void Play_Screen::GREEN_COMPARE() {
    compareColour(1);
}
void Play_Screen::BLUE_COMPARE() {
    compareColour(2);
}
void Play_Screen::YELLOW_COMPARE() {
    compareColour(3);
}
void Play_Screen::PINK_COMPARE() {
    compareColour(4);
}

// Repeats only the row test on codes already stored, without reading ball positions again, so
// compareColour must have filled them first.
void Play_Screen::RED_INT_COMP() {
    rowTestColour(0);
}
void Play_Screen::GREEN_INT_COMP() {
    rowTestColour(1);
}
void Play_Screen::BLUE_INT_COMP() {
    rowTestColour(2);
}
void Play_Screen::YELLOW_INT_COMP() {
    rowTestColour(3);
}
void Play_Screen::PINK_INT_COMP() {
    rowTestColour(4);
}

void Play_Screen::compareColour(int colour) {
    const int tag = 100 * (colour + 1);
    const float unitX = Visible_Size.width / rs::game::kDesignWidth;
    const float unitY = Visible_Size.height / rs::game::kDesignHeight;
    // Codes from an earlier pass would stand for balls that have left their column since.
    for (int& code : Color_Code[colour]) code = 0;
    for (int i = 1; i <= 25; ++i) {
        if (Ball[i]->tag() != tag) continue;
        int row = 0;
        for (int r = 1; r <= 5 && row == 0; ++r) {
            // Exact equality means a ball between rows, as during a move, is skipped. A parked
            // ball may match a row but matches no column, so it leaves no code.
            if (Ball[i]->positionY() == unitY * static_cast<float>(Row_Y[r - 1])) row = r;
        }
        if (row == 0) continue;
        for (int j = 1; j <= 5; ++j) {
            if (Ball[i]->positionX() == unitX * static_cast<float>(Col_X[j - 1])) {
                // A ball in row 3, column 4 stores 34. If two balls share a column, another column
                // keeps 0 and the row test fails.
                Color_Code[colour][j - 1] = Slot_Empty[rules::slotIndex(row, j)] ? 0 : 10 * row + j;
            }
        }
    }
    rowTestColour(colour);
}

void Play_Screen::rowTestColour(int colour) {
    for (int r = 1; r <= 5; ++r) {
        bool inRow = true;
        for (int j = 1; j <= 5; ++j) inRow = inRow && Color_Code[colour][j - 1] == 10 * r + j;
        if (!inRow) continue;
        for (int j = 1; j <= 5; ++j) {
            if (Slot_Empty[rules::slotIndex(r, j)]) {
                Color_Done[colour] = 0;
                return;
            }
        }
        Color_Done[colour] = 1;
        RS_LOGD(rs::game::kLogTag, "Compare %d", colour + 1);
        IS_COMPARE();
        return;
    }
    Color_Done[colour] = 0;
}

void Play_Screen::IS_COMPARE() {
    for (int done : Color_Done) {
        if (done != 1) return;
    }
    for (int r = 1; r <= 5; ++r) {
        for (int j = 1; j <= 5; ++j) {
            if (Slot_Empty[rules::slotIndex(r, j)]) return;
        }
    }
    // Leaving state 1 at once makes the touch handlers ignore input during the second before
    // Game_Over.
    Game_State = 110;
    scheduleOnce(
        "Game_Over", [this](float dt) { Game_Over(dt); }, 1.0f);
}
