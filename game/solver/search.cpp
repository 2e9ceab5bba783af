/*
 * Supplies the searches with slides looked up once per slot and direction, with each colour's
 * balls as shift-independent places, and with the shifts that bring a column to a wanted state.
 */
#include "game/solver/search.h"

namespace rs::game::solver {

const std::array<std::array<std::optional<rules::Slide>, 2>, rules::kSlots>& slideTable() {
    static const auto table = [] {
        std::array<std::array<std::optional<rules::Slide>, 2>, rules::kSlots> t{};
        for (int slot = 0; slot < rules::kSlots; ++slot) {
            t[slot][0] = rules::slideFor(rules::codeForSlot(slot), -1);
            t[slot][1] = rules::slideFor(rules::codeForSlot(slot), 1);
        }
        return t;
    }();
    return table;
}

Places placesOf(const Position& p) {
    Places out{};
    std::array<int, kColours> count{};
    for (int flag = 0; flag < rules::kFlags; ++flag) {
        const int c = p.cell[flag] - 1;
        // A cell of 0 gives c = -1 and is skipped; the count check keeps a sixth ball of a colour
        // from writing past its five entries.
        if (c >= 0 && count[c] < 5)
            out[c][count[c]++] =
                static_cast<std::uint8_t>(placeOf(flag, p.leftShift, p.rightShift));
    }
    return out;
}

bool shiftTo(Position& p, rules::ParkColumn column, int state, std::vector<Move>* out) {
    while (p.shiftState(column) != state) {
        const rules::Shift dir =
            state > p.shiftState(column) ? rules::Shift::Down : rules::Shift::Up;
        // Shifts made before a refused one stay in `p` and `out`.
        if (!shiftColumn(p, column, dir)) return false;
        if (out != nullptr) out->push_back(Move::shiftOf(column, dir));
    }
    return true;
}

}  // namespace rs::game::solver
