/*
 * Counts a game's moves and seconds. A ball slide ends in Player_Pause(), which counts the move
 * and schedules the board check; a column shift does not come through here.
 */
#include "engine/director.h"
#include "engine/log.h"
#include "game/app/buttons.h"
#include "game/app/globals.h"
#include "game/puzzle/play_screen.h"

void Play_Screen::Player_Pause() {
    Score_Method();
    // Two moves within 0.2 s share one check pass, after the later one.
    scheduleOnce(
        "Player_Resume", [this](float dt) { Player_Resume(dt); }, 0.2f);
}

void Play_Screen::Score_Method() {
    rs::game::playEffect("Pimple Burst.mp3");
    Move_Count += 1;
    Move_Label->setText(rs::formatString("%d", Move_Count));
    // While LOOP_HS is 0 the best value climbs with the move count; settleSolve() sets it to 1 and
    // can only lower the value.
    if (LOOP_HS == 0 && LEVEL_HSCORE < Move_Count) {
        LEVEL_HSCORE = Move_Count;
        Best_Label->setText(rs::formatString("%d", LEVEL_HSCORE));
        rs::Settings& store = rs::Director::get().settings();
        store.setInt(rs::game::kLevelHscoreKey, LEVEL_HSCORE);
        store.flush();
    }
}

void Play_Screen::Timer(float /*dt*/) {
    Elapsed_Seconds += 1;
    Seconds_Part = Elapsed_Seconds % 60;
    // Minutes wrap after an hour: 3661 seconds show as 01:01.
    Minutes_Part = (Elapsed_Seconds / 60) % 60;
    Time_Label->setText(rs::formatString("%02d:%02d", Minutes_Part, Seconds_Part));
}
