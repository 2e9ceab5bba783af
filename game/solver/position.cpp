/*
 * Models the puzzle as plain values: it builds positions, plays slides and shifts on them, packs
 * them into search keys and draws random ones. Text and screen input are both reduced to an array
 * of cells and pass through fromCells, which does the checking. A position keeps colours in `cell`
 * and matching flags in `slotEmpty`; deriveFlags sets the flags when a position is built, and
 * apply and shiftColumn then update both together, so code that writes one must write the other.
 * legalMoves tries its candidates through apply, and the random generators pick from its list.
 */
#include "game/solver/position.h"

#include <algorithm>
#include <charconv>
#include <numeric>

#include "engine/action.h"
#include "game/puzzle/play_screen.h"

namespace rs::game::solver {
namespace {

// A letter's index is its colour value, with '.' at 0 for kNoBall. fromText finds the colour by
// searching here and text() indexes with the colour, so the order must match the colour numbers.
constexpr std::string_view kLetters = ".RGBYP";

// The slot flag of a character of the text form (lines 0 and 6 are off the board), or -1 where
// no ball can stand.
int flagOfText(int line, int pos) {
    const bool edge = pos == 0 || pos == rules::kPositions - 1;
    const rules::ParkColumn column = pos == 0 ? rules::ParkColumn::Left : rules::ParkColumn::Right;
    if (line == 0 || line == 6) {
        if (!edge) return -1;
        return rules::parkFlag(column, line == 0 ? rules::kLevelAbove : rules::kLevelBelow);
    }
    return rules::slotIndex(line, pos);
}

// Tables elsewhere are indexed with state - 1 and have three entries, so a state outside the range
// has to be refused before a Position holds it.
bool validState(int state) {
    return state >= rules::kRaised && state <= rules::kLowered;
}

void setError(std::string* error, std::string text) {
    if (error != nullptr) *error = std::move(text);
}

}  // namespace

// Turns the flag's level into a cell number of its column and asks whether the column has such a
// cell. For level 0, state 1 gives cell 0, which is faced, while state 2 gives -1, which is not.
bool flagFaced(int flag, int leftShift, int rightShift) {
    const rules::ParkPlace place = rules::parkPlaces()[flag];
    if (place.column == rules::ParkColumn::None) return true;  // a board slot
    const int state = place.column == rules::ParkColumn::Left ? leftShift : rightShift;
    const int cell = parkCell(place.level, state);
    return cell >= 0 && cell < rules::kRows;
}

void deriveFlags(Position& position) {
    for (int flag = 0; flag < rules::kFlags; ++flag) {
        // A false flag therefore means one of two things: a ball stands there, or no cell of the
        // column does. Code that needs a ball has to look at `cell` as well.
        position.slotEmpty[flag] = position.cell[flag] == kNoBall &&
                                   flagFaced(flag, position.leftShift, position.rightShift);
    }
}

Position Position::fromDeal(const std::array<int, 25>& slotOrder) {
    Position p;
    for (int k = 0; k < 25; ++k) {
        const int ball = slotOrder[k];
        // Balls are numbered from 1 in groups of five per colour, so ball 7 has colour 6 / 5 + 1 =
        // 2. Slot k = 7 is row 2, position 3. The parking cells keep their default of no ball.
        p.cell[rules::slotIndex(k / 5 + 1, k % 5 + 1)] =
            static_cast<std::uint8_t>((ball - 1) / 5 + 1);
    }
    deriveFlags(p);
    return p;
}

std::optional<Position> Position::fromCells(const std::array<std::uint8_t, rules::kFlags>& cells,
                                            int leftShift, int rightShift, std::string* error) {
    if (!validState(leftShift) || !validState(rightShift)) {
        setError(error, "shift states run from 1 to 3");
        return std::nullopt;
    }
    std::array<int, kColours + 1> count{};
    for (int flag = 0; flag < rules::kFlags; ++flag) {
        const int colour = cells[flag];
        if (colour == kNoBall) continue;
        // This test must come before the count below, since a larger colour would index past the
        // end of `count`.
        if (colour > kColours) {
            setError(error, "cell " + std::to_string(flag) + " holds no colour");
            return std::nullopt;
        }
        // A ball on an unfaced flag would belong to no cell of the column, so shiftFreeKey, which
        // walks the cells, would miss it.
        if (!flagFaced(flag, leftShift, rightShift)) {
            setError(error, "cell " + std::to_string(flag) + " is not faced by its column");
            return std::nullopt;
        }
        ++count[colour];
    }
    // Five balls of each of the five colours also fixes the total at 25, so no separate count of
    // balls is needed.
    for (int colour = 1; colour <= kColours; ++colour) {
        if (count[colour] != 5) {
            setError(error, std::string("colour ") + kLetters[colour] + " has " +
                                std::to_string(count[colour]) + " balls, not 5");
            return std::nullopt;
        }
    }
    Position p;
    p.cell = cells;
    p.leftShift = leftShift;
    p.rightShift = rightShift;
    deriveFlags(p);
    return p;
}

std::optional<Position> Position::fromText(const std::array<std::string_view, 7>& rows,
                                           int leftShift, int rightShift, std::string* error) {
    std::array<std::uint8_t, rules::kFlags> cells{};
    for (int line = 0; line < 7; ++line) {
        const std::string_view row = rows[line];
        if (row.size() != rules::kPositions) {
            setError(error, "line " + std::to_string(line) + " is not 7 characters long");
            return std::nullopt;
        }
        for (int pos = 0; pos < rules::kPositions; ++pos) {
            const std::size_t colour = kLetters.find(row[pos]);
            if (colour == std::string_view::npos) {
                setError(error, std::string("unknown ball '") + row[pos] + "'");
                return std::nullopt;
            }
            if (colour == 0) continue;
            const int flag = flagOfText(line, pos);
            if (flag < 0) {
                setError(error, "off the board only the parking columns hold balls");
                return std::nullopt;
            }
            cells[flag] = static_cast<std::uint8_t>(colour);
        }
    }
    // The shift states are not looked at until here, so an error in the text is reported before a
    // bad state is.
    return fromCells(cells, leftShift, rightShift, error);
}

// Works backwards from pixels: it computes the point of each flag, then looks up each of the 25
// balls among those points. It gives no reason for a failure, only nullopt.
std::optional<Position> Position::fromScreen(const Play_Screen& screen) {
    std::array<Vec2, rules::kFlags> points{};
    for (int flag = 0; flag < rules::kFlags; ++flag) {
        const rules::ParkPlace place = rules::parkPlaces()[flag];
        // Board and edge slots have their point from the screen; the four flags after them are put
        // together from their column's x and the y of the level above or below.
        if (flag < rules::kSlots) {
            points[flag] = screen.slotPoint(flag);
        } else {
            const int x =
                place.column == rules::ParkColumn::Left ? screen.Park_Left_X : screen.Park_Right_X;
            const int y =
                place.level == rules::kLevelAbove ? screen.Park_Top_Y : screen.Park_Bottom_Y;
            points[flag] = screen.screenPoint(x, y);
        }
    }
    std::array<std::uint8_t, rules::kFlags> cells{};
    for (int i = 1; i <= 25; ++i) {
        const rs::Sprite* ball = screen.Ball[i];
        if (ball == nullptr) return std::nullopt;
        // A ball whose move has just begun still stands on its old point.
        const rs::Action* move = ball->actionByTag(Play_Screen::kMoveActionTag);
        if (move != nullptr && !move->isDone()) return std::nullopt;
        int found = -1;
        for (int flag = 0; flag < rules::kFlags && found < 0; ++flag) {
            if (ball->positionX() == points[flag].x && ball->positionY() == points[flag].y)
                found = flag;
        }
        // A ball on none of the points, or a second ball on a cell already taken, means the screen
        // does not show a settled layout.
        if (found < 0 || cells[found] != kNoBall) return std::nullopt;
        cells[found] = static_cast<std::uint8_t>(ball->tag() / 100);
    }
    return fromCells(cells, screen.Park_Left_Shift, screen.Park_Right_Shift);
}

// Compares each row with the colour at its position 1. That the rows differ from each other needs
// no test, because with five balls of a colour no two full rows can share one.
bool Position::solved() const {
    for (int row = 1; row <= rules::kRows; ++row) {
        const std::uint8_t colour = cell[rules::slotIndex(row, 1)];
        if (colour == kNoBall) return false;
        for (int pos = 2; pos <= 5; ++pos) {
            if (cell[rules::slotIndex(row, pos)] != colour) return false;
        }
    }
    return true;
}

// In state 3 the cells stand at levels 2 to 6, so level 1 gives 1 - 3 + 1 = -1 and level 6 gives
// cell 4.
int Position::cellAtLevel(rules::ParkColumn column, int level) const {
    const int c = parkCell(level, shiftState(column));
    return c >= 0 && c < rules::kRows ? c : -1;
}

PositionKey Position::key() const {
    PositionKey k;
    // Colours go up to 5 and take three bits each, so 21 of them fill 63 bits of `lo` and none is
    // split across the two words.
    for (int flag = 0; flag < 21; ++flag) k.lo |= std::uint64_t{cell[flag]} << (3 * flag);
    for (int flag = 21; flag < rules::kFlags; ++flag) {
        k.hi |= std::uint64_t{cell[flag]} << (3 * (flag - 21));
    }
    // The remaining 18 flags end at bit 53 of `hi`, which leaves bits 56 and 60 clear for the
    // shift states.
    k.hi |= std::uint64_t(leftShift) << 56 | std::uint64_t(rightShift) << 60;
    return k;
}

PositionKey Position::shiftFreeKey() const {
    PositionKey k;
    int bit = 0;
    // Appends three bits per call and moves to `hi` after 21 colours. setPlace finds a place by
    // the same layout, so the two must change together.
    const auto put = [&](std::uint8_t colour) {
        std::uint64_t& word = bit < 63 ? k.lo : k.hi;
        word |= std::uint64_t{colour} << (bit < 63 ? bit : bit - 63);
        bit += 3;
    };
    for (int row = 1; row <= rules::kRows; ++row) {
        for (int pos = 1; pos <= 5; ++pos) put(cell[rules::slotIndex(row, pos)]);
    }
    for (const rules::ParkColumn column : {rules::ParkColumn::Left, rules::ParkColumn::Right}) {
        for (int c = 0; c < rules::kRows; ++c) {
            // Reads the column by cell rather than by level: cell 0 is at level 1 in state 2 and
            // at level 2 in state 3, yet its colour lands in the same bits.
            put(cell[rules::parkFlag(column, parkLevel(c, shiftState(column)))]);
        }
    }
    return k;
}

// Built once, on the first call, in the order in which shiftFreeKey writes its colours; a
// different order here would make setPlace change the wrong colour.
const PlaceTable& placeTable() {
    static const PlaceTable table = [] {
        PlaceTable t{};
        for (int f = 0; f < rules::kFlags; ++f) {
            const rules::ParkPlace park = rules::parkPlaces()[f];
            for (int left = 0; left < 3; ++left) {
                for (int right = 0; right < 3; ++right) {
                    // Row 2, position 3 gives place 5 + 3 - 1 = 7. For parking flags this value is
                    // replaced below.
                    int place = (rules::rowOf(f) - 1) * 5 + rules::positionOf(f) - 1;
                    if (park.column == rules::ParkColumn::Left) {
                        // Only meaningful for a faced flag. Level 0 in state 3 gives 25 - 2 = 23,
                        // which is the number of a board place, so callers must ask only about
                        // flags a cell stands at.
                        place = 25 + parkCell(park.level, left + 1);
                    } else if (park.column == rules::ParkColumn::Right) {
                        place = 30 + parkCell(park.level, right + 1);
                    }
                    t[f][left][right] = static_cast<std::int8_t>(place);
                }
            }
        }
        return t;
    }();
    return table;
}

std::string Position::text() const {
    std::string out;
    for (int line = 0; line < 7; ++line) {
        std::string row(rules::kPositions, '.');
        for (int pos = 0; pos < rules::kPositions; ++pos) {
            const int flag = flagOfText(line, pos);
            // An unfaced parking position prints as '.' just like an empty one; the shift states
            // on the last line are what tells them apart.
            if (flag >= 0) row[pos] = kLetters[cell[flag]];
        }
        out += row;
        out += '\n';
    }
    out += "L" + std::to_string(leftShift) + " R" + std::to_string(rightShift) + "\n";
    return out;
}

// --- moves ---------------------------------------------------------------------------------------

Move Move::slide(int row, int position, int direction) {
    Move m;
    m.kind = Kind::Slide;
    m.row = row;
    m.position = position;
    m.direction = direction;
    return m;
}

Move Move::shiftOf(rules::ParkColumn column, rules::Shift shift) {
    Move m;
    m.kind = Kind::Shift;
    m.column = column;
    m.shift = shift;
    return m;
}

// A slide from row 3's parking slot and a shift of that column give the same code, so the code
// alone does not identify a move and apply looks at `kind` first.
int Move::code() const {
    if (kind == Kind::Slide) return rules::codeForSlot(rules::slotIndex(row, position));
    const int pos = column == rules::ParkColumn::Left ? 0 : rules::kPositions - 1;
    return rules::codeForSlot(rules::slotIndex(3, pos));
}

std::string Move::text() const {
    if (kind == Kind::Slide) {
        return "slide " + std::to_string(row) + " " + std::to_string(position) + " " +
               (direction < 0 ? "-1" : "+1");
    }
    return std::string("shift ") + (column == rules::ParkColumn::Left ? "L" : "R") + " " +
           (shift == rules::Shift::Down ? "down" : "up");
}

// Checks form and ranges only; whether the move can be played in a given position is left to
// apply.
std::optional<Move> Move::parse(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    // A carriage return counts as a blank, so a line with a Windows ending still parses. The words
    // are views into `text` and are not used after the call.
    while (at < text.size()) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r')) ++at;
        std::size_t end = at;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\r')
            ++end;
        if (end > at) words.push_back(text.substr(at, end - at));
        at = end;
    }
    const auto number = [](std::string_view word, int& out) {
        // std::from_chars accepts a minus sign but not a plus, and text() writes "+1" for a slide
        // to the right.
        if (!word.empty() && word.front() == '+') word.remove_prefix(1);
        const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
        // The whole word must be used up, so "3x" is refused, as is a number too large for int.
        return ec == std::errc{} && ptr == word.data() + word.size();
    };
    if (words.size() == 4 && words[0] == "slide") {
        int row = 0;
        int pos = 0;
        int dir = 0;
        if (!number(words[1], row) || !number(words[2], pos) || !number(words[3], dir)) {
            return std::nullopt;
        }
        if (row < 1 || row > rules::kRows || pos < 0 || pos >= rules::kPositions)
            return std::nullopt;
        if (dir != -1 && dir != 1) return std::nullopt;
        return slide(row, pos, dir);
    }
    if (words.size() == 3 && words[0] == "shift") {
        rules::ParkColumn column = rules::ParkColumn::None;
        if (words[1] == "L") column = rules::ParkColumn::Left;
        if (words[1] == "R") column = rules::ParkColumn::Right;
        if (column == rules::ParkColumn::None) return std::nullopt;
        if (words[2] == "down") return shiftOf(column, rules::Shift::Down);
        if (words[2] == "up") return shiftOf(column, rules::Shift::Up);
    }
    return std::nullopt;
}

// Every test comes before the first write, which is what keeps the position unchanged when the
// answer is false.
bool apply(Position& p, const Move& move) {
    if (move.kind == Move::Kind::Slide) {
        const std::optional<rules::Slide> slide = rules::slideFor(move.code(), move.direction);
        if (!slide || !rules::canSlide(p.slotEmpty, *slide)) return false;
        // The screen moves only a ball it finds on the source point.
        if (p.cell[slide->from] == kNoBall) return false;
        // The source can be marked empty without asking flagFaced, since a ball stands only where
        // a cell of the column does.
        p.slotEmpty[slide->to] = false;
        p.slotEmpty[slide->from] = true;
        p.cell[slide->to] = p.cell[slide->from];
        p.cell[slide->from] = kNoBall;
        return true;
    }
    const rules::ParkColumn column = rules::columnForCode(move.code());
    if (column == rules::ParkColumn::None) return false;
    return shiftColumn(p, column, move.shift);
}

std::optional<Position> replay(Position position, const std::vector<Move>& moves) {
    for (const Move& m : moves) {
        if (!apply(position, m)) return std::nullopt;
    }
    return position;
}

bool shiftColumn(Position& p, rules::ParkColumn column, rules::Shift shift) {
    // The rules' plans, by state and direction: searches shift on every state they look at.
    using Plans = std::array<std::array<std::optional<rules::ShiftPlan>, 2>, 3>;
    // Indexed by state - 1, then 0 for down and 1 for up. An entry stays empty when the rules give
    // no plan for that state and direction.
    static const Plans plans = [] {
        Plans out;
        for (int state = rules::kRaised; state <= rules::kLowered; ++state) {
            out[state - 1][0] = rules::shiftPlan(state, rules::Shift::Down);
            out[state - 1][1] = rules::shiftPlan(state, rules::Shift::Up);
        }
        return out;
    }();
    int& state = column == rules::ParkColumn::Left ? p.leftShift : p.rightShift;
    // Keeps the index into `plans` within its three entries.
    if (state < rules::kRaised || state > rules::kLowered) return false;
    const std::optional<rules::ShiftPlan>& plan =
        plans[state - 1][shift == rules::Shift::Down ? 0 : 1];
    if (!plan) return false;
    state = plan->newState;
    // applyShift gets the flags, and the callback carries the colours from level to level,
    // returning whether there was a ball to carry.
    rules::applyShift(*plan, column, p.slotEmpty, [&](int fromLevel, int toLevel) {
        std::uint8_t& from = p.cell[rules::parkFlag(column, fromLevel)];
        if (from == kNoBall) return false;
        p.cell[rules::parkFlag(column, toLevel)] = from;
        from = kNoBall;
        return true;
    });
    return true;
}

// Tries 70 slides and 4 shifts, each on its own copy, so apply remains the one place that decides
// what is legal. The order of the list matters to the random generators, which pick by index:
// changing it changes what a seed produces.
std::vector<Move> legalMoves(const Position& position) {
    std::vector<Move> moves;
    for (int row = 1; row <= rules::kRows; ++row) {
        for (int pos = 0; pos < rules::kPositions; ++pos) {
            for (const int dir : {-1, 1}) {
                Position next = position;
                const Move m = Move::slide(row, pos, dir);
                if (apply(next, m)) moves.push_back(m);
            }
        }
    }
    for (const rules::ParkColumn column : {rules::ParkColumn::Left, rules::ParkColumn::Right}) {
        for (const rules::Shift shift : {rules::Shift::Down, rules::Shift::Up}) {
            Position next = position;
            const Move m = Move::shiftOf(column, shift);
            if (apply(next, m)) moves.push_back(m);
        }
    }
    return moves;
}

// Shifts are played but not counted, so the number of moves can exceed `slides`. A later slide may
// undo an earlier one, so the count is no measure of distance.
Position scramble(Position p, std::mt19937& random, int slides) {
    for (int done = 0; done < slides;) {
        const std::vector<Move> moves = legalMoves(p);
        if (moves.empty()) break;
        const Move m =
            moves[std::uniform_int_distribution<std::size_t>(0, moves.size() - 1)(random)];
        apply(p, m);
        done += m.kind == Move::Kind::Slide ? 1 : 0;
    }
    return p;
}

// Here `steps` counts shifts as well as slides. The standard does not fix the results of
// std::shuffle and the distributions, so a seed repeats a position only with the same library.
Position randomReachable(std::mt19937& random, int steps) {
    std::array<int, 25> order{};
    std::iota(order.begin(), order.end(), 1);
    std::shuffle(order.begin(), order.end(), random);
    Position p = Position::fromDeal(order);
    for (int n = 0; n < steps; ++n) {
        const std::vector<Move> moves = legalMoves(p);
        if (moves.empty()) break;
        std::uniform_int_distribution<std::size_t> pick(0, moves.size() - 1);
        apply(p, moves[pick(random)]);
    }
    return p;
}

}  // namespace rs::game::solver
