#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "game/puzzle/rules.h"

class Play_Screen;

// A game position as plain values, moved by the same rules the puzzle screen applies to its
// sprites, so a solution found on the model plays the same on the screen.

namespace rs::game::solver {

/// Ball colours 1..5 (red, green, blue, yellow, pink: a ball's tag / 100); 0 is no ball.
inline constexpr int kColours = 5;
inline constexpr std::uint8_t kNoBall = 0;

/// The five cells of a parking column keep their order; a shift only changes where they stand.
/// Cell c (0..4) stands at level c + state - 1.
constexpr int parkLevel(int cell, int state) {
    return cell + state - 1;
}
constexpr int parkCell(int level, int state) {
    return level - state + 1;
}

/// 128 bits that tell positions apart: the colour in every cell and both shift states.
struct PositionKey {
    std::uint64_t lo = 0;
    std::uint64_t hi = 0;
    friend bool operator==(const PositionKey&, const PositionKey&) = default;
};

struct Position {
    /// Colour standing in each flag cell: the 35 slots, then the four off-board positions.
    std::array<std::uint8_t, rules::kFlags> cell{};
    /// The screen's slot flags for the same cells.
    bool slotEmpty[rules::kFlags] = {};
    int leftShift = rules::kCentred;
    int rightShift = rules::kCentred;

    /// The board a deal leaves: entry k of `slotOrder` is the ball on board slot k.
    static Position fromDeal(const std::array<int, 25>& slotOrder);
    /// Cells and shift states as given; the flags follow from them. Checks that every ball stands
    /// on a cell its column faces and that each colour has five balls.
    static std::optional<Position> fromCells(const std::array<std::uint8_t, rules::kFlags>& cells,
                                             int leftShift, int rightShift,
                                             std::string* error = nullptr);
    /// Seven strings of seven characters: the off-board row above row 1, rows 1..5, the row
    /// below row 5. Letters R G B Y P are balls, '.' no ball; above and below only positions
    /// 0 and 6 may hold a ball.
    static std::optional<Position> fromText(const std::array<std::string_view, 7>& rows,
                                            int leftShift = rules::kCentred,
                                            int rightShift = rules::kCentred,
                                            std::string* error = nullptr);
    /// The live screen, every ball found on the screen point of its cell (exact equality, as
    /// the screen finds them); nullopt while a ball is travelling or about to.
    static std::optional<Position> fromScreen(const Play_Screen& screen);

    int shiftState(rules::ParkColumn column) const {
        return column == rules::ParkColumn::Left ? leftShift : rightShift;
    }
    /// Every board slot holds a ball and each row's five share one colour.
    bool solved() const;
    /// The cell that `column` has standing at `level`, or -1 when no cell stands there.
    int cellAtLevel(rules::ParkColumn column, int level) const;
    PositionKey key() const;
    /// The same for every position the shifts alone reach from this one (the board, and each
    /// column's cells in their order): shifts are free, so such positions need the same slides.
    PositionKey shiftFreeKey() const;
    /// The layout in the form fromText reads, with the shift states on a last line.
    std::string text() const;
};

/// The places shiftFreeKey keeps a colour for, which shifts do not change: the 25 board slots
/// row by row, then the left column's five cells and the right's, in cell order.
inline constexpr int kPlaces = 35;
/// [flag][left state - 1][right state - 1]: the place of each flag in each pair of states.
using PlaceTable = std::array<std::array<std::array<std::int8_t, 3>, 3>, rules::kFlags>;
const PlaceTable& placeTable();
/// The place of flag `flag` with the columns in the given states; searches ask for it on every
/// slide.
inline int placeOf(int flag, int leftShift, int rightShift) {
    static const PlaceTable& table = placeTable();
    return table[flag][leftShift - 1][rightShift - 1];
}
/// `key`, a shiftFreeKey, with `colour` on `place`: a slide changes two places and no more, so
/// the key after it costs two of these.
inline void setPlace(PositionKey& key, int place, std::uint8_t colour) {
    std::uint64_t& word = place < 21 ? key.lo : key.hi;
    const int shift = 3 * (place < 21 ? place : place - 21);
    word = (word & ~(std::uint64_t{7} << shift)) | std::uint64_t{colour} << shift;
}

/// Whether a parking cell at flag `flag` is faced by a cell of its column in the given states.
bool flagFaced(int flag, int leftShift, int rightShift);
/// The flags a position's cells imply: empty where a faced cell holds no ball.
void deriveFlags(Position& position);

struct Move {
    enum class Kind { Slide, Shift };
    Kind kind = Kind::Slide;
    // A slide: the source slot and the direction (-1 left, +1 right).
    int row = 0;
    int position = 0;
    int direction = 0;
    // A shift.
    rules::ParkColumn column = rules::ParkColumn::None;
    rules::Shift shift = rules::Shift::Down;

    static Move slide(int row, int position, int direction);
    static Move shiftOf(rules::ParkColumn column, rules::Shift shift);

    /// The selection code of the slot a player touches for this move: the source slot of a
    /// slide, the column's row 3 parking slot for a shift.
    int code() const;
    /// "slide ROW POS DIR" (DIR -1 or +1) or "shift SIDE DIR" (SIDE L or R, DIR down or up).
    std::string text() const;
    static std::optional<Move> parse(std::string_view text);

    friend bool operator==(const Move&, const Move&) = default;
};

/// Plays `move` as the screen would; false (and `position` unchanged) when the screen would do
/// nothing.
bool apply(Position& position, const Move& move);
/// The shift part of apply(), for a column known already.
bool shiftColumn(Position& position, rules::ParkColumn column, rules::Shift shift);
/// Replays `moves` from `position`; nullopt when one of them would do nothing on the screen.
std::optional<Position> replay(Position position, const std::vector<Move>& moves);
/// Every move that would change something.
std::vector<Move> legalMoves(const Position& position);

/// `position` after moves drawn uniformly from those that change something, until `slides` of
/// them were slides. Draws from `random` only.
Position scramble(Position position, std::mt19937& random, int slides);

/// A position the game can reach: a shuffled board, then `steps` moves drawn uniformly from
/// those that change something. Draws from `random` only.
Position randomReachable(std::mt19937& random, int steps);

}  // namespace rs::game::solver
