#pragma once

#include <optional>
#include <string>

#include "game/solver/position.h"

class Play_Screen;

namespace rs::desktop {

/// The puzzle screen of the running scene while a game is being played (started, not solved,
/// no scene change under way), else nullptr.
Play_Screen* playedScreen();

/// The next move of a solution from the running puzzle screen, shown by a short pulse of the
/// ball to move or the cut line of the column to shift. The pulse touches nothing a move reads:
/// neither positions, nor flags, nor counts. nullopt (and no pulse) when no game is being
/// played, a ball is travelling, or the board is solved.
std::optional<game::solver::Move> showHint();

/// The script's `hint` line: the move as `--solve` prints it, or "none".
std::string hintLine();

}  // namespace rs::desktop
