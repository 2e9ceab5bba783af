/*
 * Button feedback: effects gated by MUSIC, and a press animation lasting 0.4 seconds.
 */
#include "game/app/buttons.h"

#include "engine/action.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/node.h"
#include "game/app/globals.h"

namespace rs::game {

void playEffect(const char* file) {
    if (MUSIC == 1) rs::Director::get().audio().playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

void runPress(rs::Node& button, float scaleX, float scaleY) {
    // Computed from the resting scale passed in, not the button's current one, so repeated presses
    // don't compound: 0.5 gives 0.45.
    const auto pressedX = static_cast<float>(0.9 * static_cast<double>(scaleX));
    const auto pressedY = static_cast<float>(0.9 * static_cast<double>(scaleY));
    button.runAction(
        rs::sequence(rs::scaleTo(0.2f, pressedX, pressedY), rs::scaleTo(0.2f, scaleX, scaleY)));
}

}  // namespace rs::game
