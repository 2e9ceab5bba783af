/*
 * Turns selection codes and swipe travel into moves without touching any sprite. slotForCode
 * decodes the selection for both slideFor and columnForCode, while shiftPlan only describes a
 * column shift, which applyShift then carries out on the flags.
 */
#include "game/puzzle/rules.h"

namespace rs::game::rules {

int codeForSlot(int index) {
    return index == 0 ? kCodeFirstSlot : index;
}

int slotForCode(int code) {
    if (code == kCodeFirstSlot) return 0;
    if (code >= 1 && code < kSlots) return code;
    return -1;
}

// Travel is begin minus now, so a finger going left gives a positive dx. At width 768 the
// threshold is 38.4: going from x = 400 to 360 gives 40, hence Left, even if dy is larger.
Swipe classifySwipe(float dx, float dy, float visibleWidth) {
    const double x = dx;
    const double y = dy;
    const double threshold = static_cast<double>(visibleWidth) * kSwipeShare;
    if (x > threshold) return Swipe::Left;
    if (x < -threshold) return Swipe::Right;
    if (y > threshold) return Swipe::Down;
    if (y < -threshold) return Swipe::Up;
    return Swipe::None;
}

std::optional<Slide> slideFor(int code, int direction) {
    const int from = slotForCode(code);
    if (from < 0) return std::nullopt;
    const int target = positionOf(from) + direction;
    // Without this check a slide would wrap into the next row: slot 13 is position 6 of row 2, and
    // one step right would compute slot 14, the left parking slot of row 3.
    if (target < 0 || target >= kPositions) return std::nullopt;
    return Slide{from, slotIndex(rowOf(from), target)};
}

ParkColumn columnForCode(int code) {
    if (code == kCodeLeftLine) return ParkColumn::Left;
    if (code == kCodeRightLine) return ParkColumn::Right;
    const int slot = slotForCode(code);
    if (slot < 0) return ParkColumn::None;
    if (positionOf(slot) == 0) return ParkColumn::Left;
    if (positionOf(slot) == kPositions - 1) return ParkColumn::Right;
    return ParkColumn::None;
}

const std::array<ParkPlace, kFlags>& parkPlaces() {
    static const std::array<ParkPlace, kFlags> places = [] {
        std::array<ParkPlace, kFlags> all{};
        for (const ParkColumn column : {ParkColumn::Left, ParkColumn::Right}) {
            for (int level = kLevelAbove; level <= kLevelBelow; ++level) {
                all[static_cast<std::size_t>(parkFlag(column, level))] = ParkPlace{column, level};
            }
        }
        return all;
    }();
    return places;
}

// Lowering from centre moves level 5 off the board to 6 and blocks level 1, whose flag becomes
// false so nothing can slide in. Raising again brings 6 back to 5 through the refill step.
std::optional<ShiftPlan> shiftPlan(int state, Shift direction) {
    constexpr std::array<ShiftStep, 5> kDown{{{5, 6}, {4, 5}, {3, 4}, {2, 3}, {1, 2}}};
    constexpr std::array<ShiftStep, 5> kUp{{{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}}};
    if (direction == Shift::Down) {
        if (state == kRaised) {
            return ShiftPlan{kCentred, lineRowForState(kCentred), kDown, ShiftStep{0, 1}, -1};
        }
        if (state == kCentred) {
            return ShiftPlan{kLowered, lineRowForState(kLowered), kDown, std::nullopt, 1};
        }
        return std::nullopt;
    }
    if (state == kLowered) {
        return ShiftPlan{kCentred, lineRowForState(kCentred), kUp, ShiftStep{6, 5}, -1};
    }
    if (state == kCentred) {
        return ShiftPlan{kRaised, lineRowForState(kRaised), kUp, std::nullopt, 5};
    }
    return std::nullopt;
}

}  // namespace rs::game::rules
