#include "desktop/hint.h"

#include <memory>
#include <vector>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/log.h"
#include "game/puzzle/play_screen.h"
#include "game/solver/solver.h"

namespace rs::desktop {
namespace {

constexpr const char* kTag = "hint";
/// Tag of the pulse, so a new hint replaces one still running.
constexpr int kPulseTag = 7101;
constexpr float kPulseSeconds = 0.15f;

// A ball grows and shrinks twice; its position stays, so it is still found on its slot.
void pulseBall(rs::Node& ball, float scaleX, float scaleY) {
    ball.stopActionsByTag(kPulseTag);
    ball.setScale(scaleX, scaleY);
    std::vector<std::unique_ptr<rs::IntervalAction>> steps;
    for (int n = 0; n < 2; ++n) {
        steps.push_back(rs::scaleTo(kPulseSeconds, scaleX * 1.35f, scaleY * 1.35f));
        steps.push_back(rs::scaleTo(kPulseSeconds, scaleX, scaleY));
    }
    auto pulse = rs::sequence(std::move(steps));
    pulse->setTag(kPulseTag);
    ball.runAction(std::move(pulse));
}

// A cut line is a touch area: it blinks rather than grows, so its box stays as it is.
void pulseLine(rs::Node& line) {
    line.stopActionsByTag(kPulseTag);
    line.setOpacity(255);
    std::vector<std::unique_ptr<rs::IntervalAction>> steps;
    for (int n = 0; n < 2; ++n) {
        steps.push_back(rs::fadeTo(kPulseSeconds, 40));
        steps.push_back(rs::fadeTo(kPulseSeconds, 255));
    }
    auto pulse = rs::sequence(std::move(steps));
    pulse->setTag(kPulseTag);
    line.runAction(std::move(pulse));
}

}  // namespace

Play_Screen* playedScreen() {
    rs::Director& d = rs::Director::get();
    rs::Scene* scene = d.runningScene();
    if (scene == nullptr || d.inputBlocked() || scene->childCount() == 0) return nullptr;
    auto* screen = dynamic_cast<Play_Screen*>(scene->children().front());
    if (screen == nullptr || screen->Game_State != 1 || screen->Game_Started != 1) return nullptr;
    return screen;
}

std::optional<game::solver::Move> showHint() {
    Play_Screen* screen = playedScreen();
    if (screen == nullptr) return std::nullopt;
    const std::optional<game::solver::Move> move = game::solver::nextMove(*screen);
    if (!move) return std::nullopt;
    RS_LOGI(kTag, "next move: %s", move->text().c_str());
    if (move->kind == game::solver::Move::Kind::Shift) {
        rs::Sprite* line = move->column == game::rules::ParkColumn::Left ? screen->Cut_Line_Left
                                                                         : screen->Cut_Line_Right;
        if (line != nullptr) pulseLine(*line);
        return move;
    }
    const rs::Vec2 at = screen->slotPoint(game::rules::slotIndex(move->row, move->position));
    for (int i = 1; i <= 25; ++i) {
        rs::Sprite* ball = screen->Ball[i];
        if (ball != nullptr && ball->position() == at)
            pulseBall(*ball, screen->Scale_X, screen->Scale_Y);
    }
    return move;
}

std::string hintLine() {
    const std::optional<game::solver::Move> move = showHint();
    return move ? move->text() : "none";
}

}  // namespace rs::desktop
