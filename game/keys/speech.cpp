/*
 * Builds the spoken lines from the puzzle screen's slots, ball positions, counters and labels,
 * without changing any of them. Small phrases for a ball, a place and a slot's contents are joined
 * into whole lines. Lines end with their own full stop, so a caller can put one after another with
 * just a space.
 */
#include "game/keys/speech.h"

#include "game/puzzle/play_screen.h"

namespace rs::game::keys {

namespace rules = rs::game::rules;

std::string colourName(int ball) {
    static constexpr const char* kNames[] = {"red heart", "green leaf", "blue drop", "yellow star",
                                             "pink flower"};
    if (ball < 1 || ball > 25) return "a ball";
    // Whole-number division groups the balls in fives: 1 to 5 give 0, 6 to 10 give 1, and 25 gives
    // 24 / 5 = 4, the last name.
    return kNames[(ball - 1) / 5];
}

int ballAt(const Play_Screen& screen, int slot) {
    if (slot < 0 || slot >= rules::kSlots || screen.Slot_Empty[slot]) return 0;
    const Vec2 at = screen.slotPoint(slot);
    for (int i = 1; i <= 25; ++i) {
        const rs::Sprite* ball = screen.Ball[i];
        // The match is exact, so a ball counts only when it sits precisely on the slot's point;
        // one still travelling there matches nothing and the result is 0.
        if (ball != nullptr && ball->position() == at) return i;
    }
    return 0;
}

std::string placeName(int slot) {
    const std::string row = "row " + std::to_string(rules::rowOf(slot));
    const int position = rules::positionOf(slot);
    if (position == 0) return row + ", left parking column";
    if (position == rules::kPositions - 1) return row + ", right parking column";
    return row + ", position " + std::to_string(position);
}

std::string capitalised(std::string s) {
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

namespace {

// The slot must be in range, as it indexes Slot_Empty directly. A slot marked full with no ball
// resting on it is reported as having one on its way.
std::string contents(const Play_Screen& screen, int slot) {
    if (screen.Slot_Empty[slot]) return "empty";
    const int ball = ballAt(screen, slot);
    return ball != 0 ? colourName(ball) : "a ball on its way";
}

std::string labelOr(const rs::Label* label, const std::string& otherwise) {
    return label != nullptr ? label->text() : otherwise;
}

}  // namespace

std::string slotLine(const Play_Screen& screen, int slot) {
    return capitalised(placeName(slot)) + ": " + contents(screen, slot) + ".";
}

std::string rowLine(const Play_Screen& screen, int slot) {
    const int row = rules::rowOf(slot);
    std::string line = "Row " + std::to_string(row) + ":";
    for (int position = 0; position < rules::kPositions; ++position) {
        const int s = rules::slotIndex(row, position);
        // The first place follows the colon without a comma, so a row reads "Row 2: left parking
        // empty, red heart, ..., right parking empty."
        line += position == 0                       ? " left parking "
                : position == rules::kPositions - 1 ? ", right parking "
                                                    : ", ";
        line += contents(screen, s);
    }
    return line + ".";
}

std::string movesLine(const Play_Screen& screen) {
    return std::to_string(screen.Move_Count) + (screen.Move_Count == 1 ? " move." : " moves.");
}

std::string timeLine(const Play_Screen& screen) {
    // The full stop comes from movesLine. A label that does not exist yet reads as 00:00.
    return "Time " + labelOr(screen.Time_Label, "00:00") + ", " + movesLine(screen);
}

std::string solveLine(const Play_Screen& screen) {
    return "Solved in " + std::to_string(screen.Move_Count) + " moves, time " +
           labelOr(screen.Time_Label, "00:00") + ". Best " + labelOr(screen.Best_Label, "0") + ".";
}

}  // namespace rs::game::keys
