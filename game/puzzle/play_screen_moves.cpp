#include "engine/action.h"
#include "game/puzzle/play_screen.h"

namespace rules = rs::game::rules;

namespace {

bool travelling(const rs::Node& node) {
    const rs::Action* action = node.actionByTag(Play_Screen::kMoveActionTag);
    return action != nullptr && !action->isDone();
}

}  // namespace

template <class Fn>
void Play_Screen::forEachBallAt(rs::Vec2 point, Fn&& fn) {
    // Exact equality: a ball at rest stands exactly on its slot's screen point, and a ball in
    // flight stands on none. A ball whose move has been given but has not stepped yet still
    // stands on the point it is leaving, and its flag has already gone with it.
    for (int i = 1; i <= 25; ++i) {
        if (travelling(*Ball[i])) continue;
        if (Ball[i]->positionX() == point.x && Ball[i]->positionY() == point.y) fn(i);
    }
}

void Play_Screen::moveBall(int index, rs::Vec2 target) {
    m_ballTarget[index] = target;
    auto move = rs::moveTo(0.1f, target);
    move->setTag(kMoveActionTag);
    Ball[index]->runAction(std::move(move));
}

int Play_Screen::parkLevelY(int level) const {
    if (level == rules::kLevelAbove) return Park_Top_Y;
    if (level == rules::kLevelBelow) return Park_Bottom_Y;
    return Row_Y[level - 1];
}

void Play_Screen::update(float /*dt*/) {
    judgeSwipe();
}

void Play_Screen::judgeSwipe() {
    if (!Swipe_Armed) return;
    // Once the board is found solved nothing may move any more.
    if (Game_State != 1) return;

    const float dx = Touch_Begin.x - Touch_Now.x;
    const float dy = Touch_Begin.y - Touch_Now.y;
    switch (rules::classifySwipe(dx, dy, Visible_Size.width)) {
        case rules::Swipe::None:
            return;
        case rules::Swipe::Left:
            slideBall(-1);
            break;
        case rules::Swipe::Right:
            slideBall(+1);
            break;
        case rules::Swipe::Down:
            shiftColumn(rules::columnForCode(Touched_Slot), rules::Shift::Down);
            break;
        case rules::Swipe::Up:
            shiftColumn(rules::columnForCode(Touched_Slot), rules::Shift::Up);
            break;
    }
    Swipe_Armed = false;
}

void Play_Screen::slideBall(int direction) {
    const std::optional<rules::Slide> slide = rules::slideFor(Touched_Slot, direction);
    if (!slide || !rules::canSlide(Slot_Empty, *slide)) return;
    const rs::Vec2 target = slotPoint(slide->to);
    forEachBallAt(slotPoint(slide->from), [&](int i) {
        Slot_Empty[slide->to] = false;
        Slot_Empty[slide->from] = true;
        moveBall(i, target);
        Player_Pause();
    });
}

bool Play_Screen::columnBusy(rules::ParkColumn column) const {
    const rs::Sprite* line = column == rules::ParkColumn::Left ? Cut_Line_Left : Cut_Line_Right;
    if (travelling(*line)) return true;
    const float x =
        screenPoint(column == rules::ParkColumn::Left ? Park_Left_X : Park_Right_X, 0).x;
    for (int i = 1; i <= 25; ++i) {
        if (travelling(*Ball[i]) && m_ballTarget[i].x == x) return true;
    }
    return false;
}

void Play_Screen::shiftColumn(rules::ParkColumn column, rules::Shift direction) {
    if (column == rules::ParkColumn::None) return;
    const bool left = column == rules::ParkColumn::Left;
    int& state = left ? Park_Left_Shift : Park_Right_Shift;
    const std::optional<rules::ShiftPlan> plan = rules::shiftPlan(state, direction);
    if (!plan) return;
    // A ball still travelling into or inside the column would not be found, and its flag would
    // not follow it: the column waits until everything in it is at rest.
    if (columnBusy(column)) return;

    state = plan->newState;
    rs::Sprite* line = left ? Cut_Line_Left : Cut_Line_Right;
    auto lineMove = rs::moveTo(0.1f, screenPoint(left ? 0 : 768, Row_Y[plan->lineRow - 1]));
    lineMove->setTag(kMoveActionTag);
    line->runAction(std::move(lineMove));

    const int x = left ? Park_Left_X : Park_Right_X;
    rules::applyShift(*plan, column, Slot_Empty, [&](int fromLevel, int toLevel) {
        bool found = false;
        const rs::Vec2 target = screenPoint(x, parkLevelY(toLevel));
        forEachBallAt(screenPoint(x, parkLevelY(fromLevel)), [&](int i) {
            found = true;
            moveBall(i, target);
        });
        return found;
    });
}
