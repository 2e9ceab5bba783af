#pragma once

#include <array>
#include <optional>

// The move rules of the puzzle, free of any scene or sprite: slot codes, slides, parking-column
// shifts. The puzzle screen applies them to its sprites; a solver can apply them to a model.

namespace rs::game::rules {

inline constexpr int kRows = 5;
inline constexpr int kPositions = 7;  // 0 left parking, 1..5 board columns, 6 right parking
inline constexpr int kSlots = kRows * kPositions;
/// Slot flags: the 35 slots, then the four off-board parking positions.
inline constexpr int kFlags = kSlots + 4;

inline constexpr int kCodeNone = 0;
inline constexpr int kCodeFirstSlot = 100;  // slot index 0 (0 already means "nothing")
inline constexpr int kCodeLeftLine = 500;
inline constexpr int kCodeRightLine = 600;

constexpr int slotIndex(int row, int position) {
    return kPositions * (row - 1) + position;
}
constexpr int rowOf(int index) {
    return index / kPositions + 1;
}
constexpr int positionOf(int index) {
    return index % kPositions;
}
constexpr bool isBoardSlot(int index) {
    return index >= 0 && index < kSlots && positionOf(index) >= 1 && positionOf(index) <= 5;
}

/// The code a touch on slot `index` writes to the selection.
int codeForSlot(int index);
/// The slot index a selection code names, or -1 for codes that name no slot (0, 500, 600, ...).
int slotForCode(int code);

enum class Swipe { None, Left, Right, Down, Up };

/// The share of the visible width a swipe must travel.
inline constexpr double kSwipeShare = 0.05;

/// Classifies the travel `begin - now` (dx, dy in single precision) against kSwipeShare of the
/// visible width, on both axes; horizontal wins over vertical, every comparison is strict.
Swipe classifySwipe(float dx, float dy, float visibleWidth);

struct Slide {
    int from;  // slot index
    int to;
};

/// Where a sideways swipe (direction -1 left, +1 right) from the selected code would go,
/// ignoring what stands where; nullopt when the code names no slot or the row ends there.
std::optional<Slide> slideFor(int code, int direction);
/// A slide takes place only into an empty slot and out of one that holds a ball.
inline bool canSlide(const bool (&slotEmpty)[kFlags], const Slide& slide) {
    return slotEmpty[slide.to] && !slotEmpty[slide.from];
}

enum class ParkColumn { None, Left, Right };

/// Which parking column a vertical swipe on the selected code shifts.
ParkColumn columnForCode(int code);

/// Levels of a parking column's cells: 0 above row 1 (off the board), 1..5 level with rows
/// 1..5, 6 below row 5 (off the board).
inline constexpr int kLevelAbove = 0;
inline constexpr int kLevelBelow = 6;
/// The slot flag of a column cell at `level`.
inline int parkFlag(ParkColumn column, int level) {
    const bool left = column == ParkColumn::Left;
    if (level == kLevelAbove) return left ? 35 : 37;
    if (level == kLevelBelow) return left ? 36 : 38;
    return slotIndex(level, left ? 0 : kPositions - 1);
}

/// A parking column's cell: the inverse of parkFlag.
struct ParkPlace {
    ParkColumn column = ParkColumn::None;
    int level = -1;
};
/// The place of every slot flag (column None for a flag no parking column holds).
const std::array<ParkPlace, kFlags>& parkPlaces();
/// The place of `flag`; column None for one no parking column holds, or no flag at all.
inline ParkPlace parkPlace(int flag) {
    return flag >= 0 && flag < kFlags ? parkPlaces()[static_cast<std::size_t>(flag)] : ParkPlace{};
}

/// Shift states: 1 raised one row, 2 centred, 3 lowered one row.
inline constexpr int kRaised = 1;
inline constexpr int kCentred = 2;
inline constexpr int kLowered = 3;

enum class Shift { Down, Up };

struct ShiftStep {
    int from;  // level
    int to;
};

struct ShiftPlan {
    int newState;
    /// The row the cut line stands level with afterwards.
    int lineRow;
    /// Leading end first, so every source is read before a later step overwrites it.
    std::array<ShiftStep, 5> steps;
    /// Back to centre: the cell coming from off the board is refilled by this step.
    std::optional<ShiftStep> refill;
    /// Leaving centre: the row slot that no cell faces any more (a level), else -1.
    int blockedLevel;
};

/// The shift from `state` in `direction`, or nullopt when the column cannot go further.
std::optional<ShiftPlan> shiftPlan(int state, Shift direction);

/// The row the cut line stands level with in `state`.
constexpr int lineRowForState(int state) {
    return state + 1;
}

/// Applies `plan` to the flags of `column`. `carry(fromLevel, toLevel)` moves whatever ball
/// stands in the source cell and returns whether it found one.
template <class Carry>
void applyShift(const ShiftPlan& plan, ParkColumn column, bool (&slotEmpty)[kFlags],
                Carry&& carry) {
    const auto step = [&](const ShiftStep& s) {
        bool& target = slotEmpty[parkFlag(column, s.to)];
        if (slotEmpty[parkFlag(column, s.from)]) {
            target = true;
        } else if (carry(s.from, s.to)) {
            target = false;
        }
    };
    for (const ShiftStep& s : plan.steps) step(s);
    if (plan.refill) step(*plan.refill);
    if (plan.blockedLevel >= 0) slotEmpty[parkFlag(column, plan.blockedLevel)] = false;
}

}  // namespace rs::game::rules
