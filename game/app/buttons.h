#pragma once

namespace rs {
class Node;
}

namespace rs::game {

/// A sound effect, heard only while sound is on (MUSIC 1).
void playEffect(const char* file);

/// A touched button's short squeeze: to 90% of its scale (`scaleX`, `scaleY`) and back.
void runPress(rs::Node& button, float scaleX, float scaleY);

}  // namespace rs::game
