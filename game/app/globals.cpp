/*
 * Holds the process-wide values; the reset repeats their initialisers by hand, so the two must be
 * changed together.
 */
#include "game/app/globals.h"

#include "game/host/view_factor.h"
#include "game/puzzle/deal.h"

int MUSIC = 1;
int LEVEL_HSCORE = 0;
int LOOP_HS = 0;
float eDeviceScreenHeight = 0.0f;

namespace rs::game {

void resetProcessValues() {
    MUSIC = 1;
    LEVEL_HSCORE = 0;
    LOOP_HS = 0;
    eDeviceScreenHeight = 0.0f;
    resetDealGenerator();
    resetViewFactor();
}

}  // namespace rs::game
