#pragma once

#include <string>

class Play_Screen;

// What the game says to a player who cannot see the board: every line is read from the puzzle
// screen's own state.
namespace rs::game::keys {

/// A ball's colour by its number (1..25), named with its symbol, as the colour-blind see it:
/// "red heart", "green leaf", "blue drop", "yellow star", "pink flower".
std::string colourName(int ball);
/// The ball resting on slot `slot` (1..25), or 0 when the slot is empty or its ball travels.
int ballAt(const Play_Screen& screen, int slot);
/// "row 2, position 3" or "row 2, left parking column".
std::string placeName(int slot);
/// `s` with its first letter a capital, to begin a line.
std::string capitalised(std::string s);
/// "Row 2, position 3: red heart." or "...: empty."
std::string slotLine(const Play_Screen& screen, int slot);
/// The whole row of `slot`, left to right.
std::string rowLine(const Play_Screen& screen, int slot);
/// "Time 01:23, 12 moves."
std::string timeLine(const Play_Screen& screen);
/// "Solved in 40 moves, time 02:10. Best 38."
std::string solveLine(const Play_Screen& screen);
/// "12 moves." in digits.
std::string movesLine(const Play_Screen& screen);

}  // namespace rs::game::keys
