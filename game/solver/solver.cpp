#include "game/solver/solver.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <memory>
#include <utility>

#include "game/puzzle/deal.h"
#include "game/solver/bound.h"
#include "game/solver/rows.h"
#include "game/solver/search.h"
#include "game/solver/shorten.h"

namespace rs::game::solver {
namespace {

using rules::ParkColumn;

// --- lower bound ---------------------------------------------------------------------------------

// Cost of giving each colour each row: [colour - 1][row - 1].
using CostTable = std::array<std::array<std::uint8_t, rules::kRows>, kColours>;

// The pattern of `row` for colour `colour` alone.
int rowPattern(const Position& p, int row, int colour) {
    return patternOf(patternWord(p, row), colour);
}

// For a row's pattern and each number n of the colour's balls away from it that come in from
// the left (the others from the right), the least the row's own slides cost, over the splits of
// its other balls. Home balls that leave come back from either side at no extra cost.
const std::array<std::array<std::uint8_t, 6>, kRowPatterns>& entryTable() {
    static const auto table = [] {
        std::array<std::array<std::uint8_t, 6>, kRowPatterns> t{};
        for (int pattern = 0; pattern < kRowPatterns; ++pattern) {
            t[pattern].fill(kNever);
            const std::array<int, 6> ball = patternBalls(pattern);
            for (int split = 0; split <= 5; ++split) {
                const std::array<std::uint8_t, 6> costs = splitCosts(ball, split, 0);
                for (int n = 0; n <= 5; ++n) t[pattern][n] = std::min(t[pattern][n], costs[n]);
            }
        }
        return t;
    }();
    return table;
}

// Every colour's, to every row: [colour - 1][row - 1].
using AllWays = std::array<std::array<Ways, rules::kRows>, kColours>;

// The ways in of a colour whose five balls stand on `places`, to every row (a parked ball's
// approach depends on its cell alone, so places serve in every shift state), each ball free to
// come in at either end: the sum of the balls' words (rows.h) and the least extras for it.
void waysOf(const std::array<std::uint8_t, 5>& places, std::array<Ways, rules::kRows>& out) {
    static const WayWords& words = wayWords();
    for (int row = 1; row <= rules::kRows; ++row) {
        std::uint32_t word = 0;
        for (const std::uint8_t place : places) word += words[place][row - 1][2];
        out[row - 1] = waysIn(word);
    }
}

// The ways in of colour `c` (0..4) to every row.
void waysOf(const Position& p, int c, std::array<Ways, rules::kRows>& out) {
    waysOf(placesOf(p)[static_cast<std::size_t>(c)], out);
}

// The least cost of filling a row whose board, as one colour sees it, is `pattern`, with that
// colour, given the ways in of its balls that stand away.
[[gnu::always_inline]] inline int entryCost(const Ways& ways, int pattern) {
    static const std::array<std::array<std::uint8_t, 6>, kRowPatterns>& table = entryTable();
    return entryCost(table[static_cast<std::size_t>(pattern)], ways);
}

// The ways in of every colour to every row, each worked out when first asked for. Shifts change
// none of them (a parked ball's reach depends on its cell, not on where its column stands), nor
// does a slide along a row, so a position's ways serve every step from it but those that take
// a ball between the board and a column.
class WaysTable {
public:
    explicit WaysTable(const Position& p) : m_places(placesOf(p)) {}

    const Ways& at(int c, int row) {
        const unsigned bit = 1u << c;
        if ((m_done & bit) == 0) {
            waysOf(m_places[static_cast<std::size_t>(c)], m_ways[static_cast<std::size_t>(c)]);
            m_done |= bit;
        }
        return m_ways[static_cast<std::size_t>(c)][static_cast<std::size_t>(row - 1)];
    }

private:
    Places m_places;
    AllWays m_ways{};
    unsigned m_done = 0;
};

CostTable costTable(const Position& p) {
    WaysTable ways(p);
    CostTable cost{};
    for (int row = 1; row <= rules::kRows; ++row) {
        const std::uint64_t word = patternWord(p, row);
        for (int c = 0; c < kColours; ++c) {
            cost[c][row - 1] =
                static_cast<std::uint8_t>(entryCost(ways.at(c, row), patternOf(word, c + 1)));
        }
    }
    return cost;
}

// The moved ball's colour (0..4) when `slide`, which led to `p`, took it between the board and
// a parking column; -1 when it stayed on the board.
int crossedColour(const Position& p, const Move& slide) {
    const int to = slide.position + slide.direction;
    const bool crossed = to == 0 || to == 6 || slide.position == 0 || slide.position == 6;
    return crossed ? p.cell[rules::slotIndex(slide.row, to)] - 1 : -1;
}

// The table after a slide along `row` that leaves that row's patterns as `word`
// (patternWord), from its predecessor's table and ways (`ways(c, row)`): a shift changes
// nothing in it, a slide changes its row, and the colour `moved` (0..4, or -1) of a ball that
// crossed between the board and a parking column (whose ways in `movedWays(c, rows)` gives).
// The other rows are read from `p`, the position before or after the slide.
template <class WaysOf, class MovedWays>
CostTable tableAfter(const CostTable& before, WaysOf&& ways, MovedWays&& movedWays,
                     const Position& p, int row, int moved, std::uint64_t word) {
    CostTable cost = before;
    for (int c = 0; c < kColours; ++c) {
        if (c != moved)
            cost[c][row - 1] =
                static_cast<std::uint8_t>(entryCost(ways(c, row), patternOf(word, c + 1)));
    }
    if (moved >= 0) {
        std::array<Ways, rules::kRows> rows;
        movedWays(moved, rows);
        for (int r = 1; r <= rules::kRows; ++r) {
            const int pattern = r == row ? patternOf(word, moved + 1) : rowPattern(p, r, moved + 1);
            cost[moved][r - 1] = static_cast<std::uint8_t>(entryCost(rows[r - 1], pattern));
        }
    }
    return cost;
}

// The table after `slide`, which led to `p`.
template <class WaysOf, class MovedWays>
CostTable tableAfter(const CostTable& before, WaysOf&& ways, MovedWays&& movedWays,
                     const Position& p, const Move& slide) {
    return tableAfter(before, ways, movedWays, p, slide.row, crossedColour(p, slide),
                      patternWord(p, slide.row));
}

// The patterns of `move`'s row after `slide` from `from`, without playing it: the slide changes
// two cells of the row.
std::uint64_t rowWordAfter(const Position& from, const rules::Slide& slide, const Move& move) {
    static const PatternWords& words = patternWords();
    const int colour = from.cell[slide.from];
    const int to = move.position + move.direction;
    std::uint64_t word = patternWord(from, move.row);
    // Unsigned wrap-around is undone by the end: every byte ends where a row can be.
    if (move.position >= 1 && move.position <= 5)
        word = word - words[move.position - 1][colour] + words[move.position - 1][kNoBall];
    if (to >= 1 && to <= 5) word = word - words[to - 1][kNoBall] + words[to - 1][colour];
    return word;
}

// The cheapest way to give the five colours five different rows: colours in order, over the
// sets of rows already given.
int bestAssignment(const CostTable& cost) {
    return cheapestAssignment([&](int colour, int row) { return int{cost[colour][row]}; });
}

// The bound the searches rank by: each row on its own, cheap enough for every state.
int rowBound(const Position& p) {
    return bestAssignment(costTable(p));
}

// --- beam search ---------------------------------------------------------------------------------

// splitmix64's finaliser: every bit of the input reaches every bit of the output.
constexpr std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

struct KeyHash {
    std::uint64_t operator()(const PositionKey& k) const { return mix(k.lo ^ mix(k.hi)); }
};

// A 64-bit fingerprint of a key, never 0. Two positions sharing one would only cost a search a
// candidate, never a wrong move.
std::uint64_t fingerprint(const PositionKey& key) {
    const std::uint64_t h = KeyHash{}(key);
    return h == 0 ? 1 : h;
}

// Positions by their fingerprint, to ints; open addressing, with small slots to keep the table
// in cache.
class KeyMap {
public:
    KeyMap() { m_slots.resize(1024); }

    void clear() {
        if (m_size == 0) return;
        std::fill(m_slots.begin(), m_slots.end(), Slot{});
        m_size = 0;
    }
    /// The value stored for `key`, or nullptr.
    int* find(const PositionKey& key) { return find(fingerprint(key)); }
    int* find(std::uint64_t print) {
        for (std::size_t at = print & (m_slots.size() - 1);; at = (at + 1) & (m_slots.size() - 1)) {
            Slot& slot = m_slots[at];
            if (slot.print == 0) return nullptr;
            if (slot.print == print) return &slot.value;
        }
    }
    /// Adds `key` with `value` unless it is there already.
    void insert(const PositionKey& key, int value) { insert(fingerprint(key), value); }
    void insert(std::uint64_t print, int value) {
        if (2 * (m_size + 1) > m_slots.size()) grow();
        place(print, value);
    }
    /// Asks the processor for the slot a find() would look at first, so that several lookups'
    /// memory traffic overlaps.
    void prefetch(std::uint64_t print) const {
        __builtin_prefetch(&m_slots[print & (m_slots.size() - 1)]);
    }

private:
    struct Slot {
        std::uint64_t print = 0;  // 0: free
        int value = 0;
    };
    void place(std::uint64_t print, int value) {
        for (std::size_t at = print & (m_slots.size() - 1);; at = (at + 1) & (m_slots.size() - 1)) {
            Slot& slot = m_slots[at];
            if (slot.print == 0) {
                slot = Slot{print, value};
                ++m_size;
                return;
            }
            if (slot.print == print) return;
        }
    }
    void grow() {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        m_size = 0;
        for (const Slot& slot : old) {
            if (slot.print != 0) place(slot.print, slot.value);
        }
    }
    std::vector<Slot> m_slots;
    std::size_t m_size = 0;
};

// Fingerprints alone, for a set that grows large: half the memory of a KeyMap.
class KeySet {
public:
    KeySet() { m_slots.resize(1024); }

    bool contains(std::uint64_t print) const {
        for (std::size_t at = print & (m_slots.size() - 1);; at = (at + 1) & (m_slots.size() - 1)) {
            if (m_slots[at] == 0) return false;
            if (m_slots[at] == print) return true;
        }
    }
    void insert(std::uint64_t print) {
        if (2 * (m_size + 1) > m_slots.size()) grow();
        place(print);
    }
    void prefetch(std::uint64_t print) const {
        __builtin_prefetch(&m_slots[print & (m_slots.size() - 1)]);
    }

private:
    void place(std::uint64_t print) {
        for (std::size_t at = print & (m_slots.size() - 1);; at = (at + 1) & (m_slots.size() - 1)) {
            if (m_slots[at] == 0) {
                m_slots[at] = print;
                ++m_size;
                return;
            }
            if (m_slots[at] == print) return;
        }
    }
    void grow() {
        std::vector<std::uint64_t> old(m_slots.size() * 2);
        old.swap(m_slots);
        m_size = 0;
        for (const std::uint64_t print : old) {
            if (print != 0) place(print);
        }
    }
    std::vector<std::uint64_t> m_slots;  // 0: free
    std::size_t m_size = 0;
};

using Clock = std::chrono::steady_clock;

// One step of the search: bring at most one column to a shift state, then one slide.
struct Step {
    ParkColumn column = ParkColumn::None;
    std::int8_t fromState = 0;
    std::int8_t toState = 0;
    Move slide;

    int shifts() const { return std::abs(toState - fromState); }
};

void appendStep(const Step& step, std::vector<Move>& out) {
    if (step.column != ParkColumn::None) {
        const rules::Shift dir =
            step.toState > step.fromState ? rules::Shift::Down : rules::Shift::Up;
        for (int n = step.shifts(); n > 0; --n) out.push_back(Move::shiftOf(step.column, dir));
    }
    out.push_back(step.slide);
}

// A slide a step may end with: the rules' slide and the move a player makes for it.
struct SlideAt {
    rules::Slide slide;
    Move move;
};

// The slides worth trying, in the order the search tries them: [0] every slide, [1] those into
// or out of the left column, [2] the right column's.
const std::array<std::vector<SlideAt>, 3>& slideLists() {
    static const auto lists = [] {
        std::array<std::vector<SlideAt>, 3> out;
        for (int row = 1; row <= rules::kRows; ++row) {
            for (int pos = 0; pos < rules::kPositions; ++pos) {
                for (const int dir : {-1, 1}) {
                    const int target = pos + dir;
                    if (target < 0 || target >= rules::kPositions) continue;
                    const std::optional<rules::Slide>& slide =
                        slideTable()[rules::slotIndex(row, pos)][dir < 0 ? 0 : 1];
                    if (!slide) continue;
                    const SlideAt at{*slide, Move::slide(row, pos, dir)};
                    out[0].push_back(at);
                    if (pos == 0 || target == 0) out[1].push_back(at);
                    if (pos == 6 || target == 6) out[2].push_back(at);
                }
            }
        }
        return out;
    }();
    return lists;
}

// The steps from a position: a slide from the position itself, or from it with one column
// brought to another state first. A shift matters only to a slide into or out of that column,
// so shifted states offer only those.
class Steps {
public:
    explicit Steps(const Position& base) {
        m_from[0] = base;
        m_list[0] = 0;
        m_count = 1;
        for (const ParkColumn column : {ParkColumn::Left, ParkColumn::Right}) {
            const int now = base.shiftState(column);
            for (int state = rules::kRaised; state <= rules::kLowered; ++state) {
                if (state == now) continue;
                Position& shifted = m_from[static_cast<std::size_t>(m_count)];
                shifted = base;
                if (!shiftTo(shifted, column, state)) continue;
                Step& step = m_shift[static_cast<std::size_t>(m_count)];
                step.column = column;
                step.fromState = static_cast<std::int8_t>(now);
                step.toState = static_cast<std::int8_t>(state);
                m_list[static_cast<std::size_t>(m_count)] = column == ParkColumn::Left ? 1 : 2;
                ++m_count;
            }
        }
    }

    /// Calls `fn(from, slide, step)` for every step: the step plays `slide` from `from`, which
    /// lives as long as this. Nothing is played, so a caller that has seen where a step leads
    /// need not copy a position to find out.
    template <class Fn>
    void forEach(Fn&& fn) const {
        const std::array<std::vector<SlideAt>, 3>& lists = slideLists();
        for (std::size_t k = 0; k < static_cast<std::size_t>(m_count); ++k) {
            const Position& from = m_from[k];
            for (const SlideAt& at : lists[m_list[k]]) {
                if (!rules::canSlide(from.slotEmpty, at.slide) ||
                    from.cell[at.slide.from] == kNoBall) {
                    continue;
                }
                Step step = m_shift[k];
                step.slide = at.move;
                fn(from, at, step);
            }
        }
    }

private:
    std::array<Position, 5> m_from;
    std::array<Step, 5> m_shift{};
    std::array<std::uint8_t, 5> m_list{};  // into slideLists()
    int m_count = 0;
};

// What the path back to the start needs of a state the beam kept.
struct PathNode {
    int parent = -1;
    Step step;
};

// The steps from the start to `node`.
std::vector<Step> pathTo(const std::vector<PathNode>& nodes, int node) {
    std::vector<Step> steps;
    for (int at = node; nodes[at].parent >= 0; at = nodes[at].parent)
        steps.push_back(nodes[at].step);
    std::reverse(steps.begin(), steps.end());
    return steps;
}

// The parking cells: the first and last place of every row, and the columns' ends.
constexpr std::array<std::uint8_t, 14> kParking{0,  6,  7,  13, 14, 20, 21,
                                                27, 28, 34, 35, 36, 37, 38};

int parkedBalls(const Position& p) {
    int parked = 0;
    for (const std::uint8_t flag : kParking) parked += p.cell[flag] != kNoBall ? 1 : 0;
    return parked;
}

// The order in which the beam keeps states, in quarter slides: the lower bound, and a little
// for every ball parked off the board, since a ball waits there only at a price the bound
// does not see (a cell taken from others, shifts to bring it back).
int rank(int bound, int parked) {
    return 4 * bound + 3 * parked;
}

// Layer by layer, one slide per layer, keeping `width` states: half of least rank by the
// per-row bound, the rest of least rank by the held sides (ties broken by a hash of the
// position, so the beam does not favour one corner of the board). Each rank alone misses routes
// the other keeps. A position kept once is never kept again. The first layer with a solved
// position ends the search, with the one of fewest shifts.
class Beam {
    // A state of the layer being expanded: what its children start from.
    struct Kept {
        Position position;
        PositionKey key;  // its shiftFreeKey
        int path = 0;     // into m_path
        int shifts = 0;
        int parked = 0;
        CostTable table{};
        AllWays ways;
        Places places;
        HeldSides held;
        RowPatterns patterns;
    };
    // A state of the layer being built. Its position is played out only if the layer keeps it
    // (or its bound says it may be solved): most candidates are dropped.
    struct Candidate {
        PositionKey key;
        int parent;  // into m_layer
        const SlideAt* at;
        Step step;
        int shifts;
        int bound;
        int parked;
        CostTable table;
    };
    // What a candidate's held rank needs, if it is asked for, apart from the candidate: the
    // selection reads these in an order all over memory, so they are kept small.
    struct HeldInput {
        std::uint64_t word;  // the slide's row after it
        int parent;
        std::uint8_t row;
        std::uint8_t colour;  // of the moved ball, and its places
        std::uint8_t fromPlace;
        std::uint8_t toPlace;
        std::uint8_t parked;
        bool solved;  // its per-row bound is 0
    };
    struct Ranked {
        int rank;  // by the per-row bound
        int held;  // by the held sides, once asked for; never below `rank`
        std::uint32_t tie;
        int index;  // into m_candidates
    };
    // The steps of the state being expanded, with the places their slides go from and to.
    struct Pending {
        const Position* from;
        const SlideAt* at;
        Step step;
        PositionKey key;
        std::uint64_t print;
        std::uint8_t fromPlace;
        std::uint8_t toPlace;
    };

public:
    /// `held`: the held counts at the start of the plan the held rank follows.
    Beam(const Position& start, const HeldSides& held, int width, int maxSlides, int stall,
         std::uint64_t seed)
        : m_width(width), m_maxSlides(maxSlides), m_stall(stall), m_seed(seed) {
        Kept first;
        first.position = start;
        first.key = start.shiftFreeKey();
        first.table = costTable(start);
        first.parked = parkedBalls(start);
        m_seen.insert(fingerprint(first.key));
        first.places = placesOf(start);
        for (int c = 0; c < kColours; ++c) waysOf(first.places[c], first.ways[c]);
        first.held = held;
        for (int row = 1; row <= rules::kRows; ++row)
            first.patterns[static_cast<std::size_t>(row - 1)] = patternWord(start, row);
        m_path.push_back(PathNode{});
        m_layer.push_back(first);
    }

    /// Gives up once the clock passes `deadline`.
    void setDeadline(Clock::time_point deadline) { m_deadline = deadline; }

    /// The steps to a solved position, or nullopt when the beam runs dry, out of slides or out
    /// of time.
    std::optional<std::vector<Step>> run() {
        if (m_layer[0].position.solved()) return pathTo(m_path, 0);
        int bestBound = bestAssignment(m_layer[0].table);
        int bestAt = 0;
        for (int slides = 1; slides <= m_maxSlides && !m_layer.empty(); ++slides) {
            m_slides = slides;
            m_candidates.clear();
            m_shifts.clear();
            m_heldInputs.clear();
            m_order.clear();
            m_solved.clear();
            m_index.clear();
            if (m_deadline && Clock::now() > *m_deadline) return std::nullopt;
            for (std::size_t parent = 0; parent < m_layer.size(); ++parent) {
                const Kept& node = m_layer[parent];
                const PositionKey key = node.key;
                // The keys first, and their slots asked for, so that the lookups below need not
                // wait for memory one after the other.
                const Steps steps(node.position);
                m_pending.clear();
                steps.forEach([&](const Position& from, const SlideAt& at, const Step& step) {
                    // Shifts leave the key as it was, and a slide changes two of its places.
                    const auto a = static_cast<std::uint8_t>(
                        placeOf(at.slide.from, from.leftShift, from.rightShift));
                    const auto b = static_cast<std::uint8_t>(
                        placeOf(at.slide.to, from.leftShift, from.rightShift));
                    PositionKey next = key;
                    setPlace(next, a, kNoBall);
                    setPlace(next, b, from.cell[at.slide.from]);
                    const std::uint64_t print = fingerprint(next);
                    m_seen.prefetch(print);
                    m_index.prefetch(print);
                    m_pending.push_back(Pending{&from, &at, step, next, print, a, b});
                });
                for (const Pending& p : m_pending) {
                    offer(*p.from, p, node, static_cast<int>(parent),
                          node.shifts + p.step.shifts());
                }
            }
            if (m_candidates.empty()) return std::nullopt;
            int solvedAt = -1;
            for (const int i : m_solved) {
                if (solvedAt < 0 || m_candidates[i].shifts < m_candidates[solvedAt].shifts)
                    solvedAt = i;
            }
            if (solvedAt >= 0) {
                const Candidate& solved = m_candidates[solvedAt];
                m_path.push_back(PathNode{m_layer[solved.parent].path, solved.step});
                return pathTo(m_path, static_cast<int>(m_path.size()) - 1);
            }
            // The candidates' ranks, in the order they came, apart from the candidates
            // themselves: the selection reads nothing else.
            std::vector<Ranked>& order = m_order;
            const auto better = [](const Ranked& x, const Ranked& y) {
                if (x.rank != y.rank) return x.rank < y.rank;
                if (x.tie != y.tie) return x.tie < y.tie;
                return x.index < y.index;
            };
            const auto betterHeld = [](const Ranked& x, const Ranked& y) {
                if (x.held != y.held) return x.held < y.held;
                if (x.tie != y.tie) return x.tie < y.tie;
                return x.index < y.index;
            };
            if (static_cast<int>(order.size()) > m_width) {
                // Half the layer by each rank: the routes one rank undervalues, the other often
                // keeps, and a beam of both finds shorter solutions than twice either alone.
                const auto half = order.begin() + m_width / 2;
                std::nth_element(order.begin(), half, order.end(), better);
                keepByHeld(half, order.end(), m_width - m_width / 2, betterHeld);
                order.resize(static_cast<std::size_t>(m_width));
                // In the order they came, whichever way they were chosen.
                std::sort(order.begin(), order.end(),
                          [](const Ranked& x, const Ranked& y) { return x.index < y.index; });
            }
            m_nextLayer.clear();
            for (const Ranked& r : order) {
                const Candidate& c = m_candidates[r.index];
                const Kept& parent = m_layer[static_cast<std::size_t>(c.parent)];
                m_nextLayer.emplace_back();
                Kept& next = m_nextLayer.back();
                next.position = positionOf(c, parent);
                next.key = c.key;
                next.shifts = c.shifts;
                next.parked = c.parked;
                next.table = c.table;
                assert(c.parked == parkedBalls(next.position));
                // A step along a row leaves the ways in as they were; one that crosses changes
                // its ball's colour's.
                next.ways = parent.ways;
                next.places = parent.places;
                const Move& slide = c.step.slide;
                const int from = rules::slotIndex(slide.row, slide.position);
                const int to = rules::slotIndex(slide.row, slide.position + slide.direction);
                const Position& p = next.position;
                const int colour = p.cell[to] - 1;
                const int fromPlace = placeOf(from, p.leftShift, p.rightShift);
                const int toPlace = placeOf(to, p.leftShift, p.rightShift);
                for (std::uint8_t& place : next.places[colour]) {
                    if (place == fromPlace) {
                        place = static_cast<std::uint8_t>(toPlace);
                        break;
                    }
                }
                if (crossedColour(p, slide) >= 0) waysOf(next.places[colour], next.ways[colour]);
                // A slide changes its own row's board cells, a shift none.
                next.patterns = parent.patterns;
                next.patterns[static_cast<std::size_t>(slide.row - 1)] = patternWord(p, slide.row);
                next.held = parent.held;
                heldAfter(next.held, next.patterns, slide.row, colour + 1, fromPlace, toPlace);
                m_seen.insert(fingerprint(c.key));
                next.path = static_cast<int>(m_path.size());
                m_path.push_back(PathNode{parent.path, c.step});
                if (c.bound < bestBound) {
                    bestBound = c.bound;
                    bestAt = slides;
                }
            }
            m_layer.swap(m_nextLayer);
            // Stuck on a plateau: a fresh pass does better than wandering on.
            if (m_stall > 0 && slides - bestAt > m_stall) return std::nullopt;
        }
        return std::nullopt;
    }

private:
    // Where candidate `c` stands: its parent's position with its step played.
    static Position positionOf(const Candidate& c, const Kept& parent) {
        if (c.step.column == ParkColumn::None) return played(parent.position, c.at->slide);
        Position shifted = parent.position;
        shiftTo(shifted, c.step.column, c.step.toState);
        return played(shifted, c.at->slide);
    }

    // Candidate `c`'s rank by the held sides, from its parent's.
    int heldRank(const HeldInput& c) const {
        if (c.solved) return rank(0, c.parked);
        const Kept& parent = m_layer[static_cast<std::size_t>(c.parent)];
        RowPatterns patterns = parent.patterns;
        patterns[c.row - 1u] = c.word;
        return rank(
            heldEstimateAfter(parent.held, patterns, c.row, c.colour, c.fromPlace, c.toPlace),
            c.parked);
    }

    // What the held rank of the candidate step `p` from `from` needs; `word` is its row after.
    static HeldInput heldInput(const Position& from, const Pending& p, int parent,
                               std::uint64_t word, int bound, int parked) {
        return HeldInput{word,
                         parent,
                         static_cast<std::uint8_t>(p.step.slide.row),
                         from.cell[p.at->slide.from],
                         p.fromPlace,
                         p.toPlace,
                         static_cast<std::uint8_t>(parked),
                         bound == 0};
    }

    // Puts the `count` best of [first, last) by held rank at its front; the rest is left as it
    // falls. The held rank is never below the per-row rank, so the candidates are looked at in
    // order of their per-row rank, and once that passes the worst of the best so far, no later
    // one can do better: about half of them need no held rank.
    template <class It, class Better>
    void keepByHeld(It first, It last, int count, Better&& better) {
        int top = 0;
        for (It it = first; it != last; ++it) top = std::max(top, it->rank);
        m_rankCount.assign(static_cast<std::size_t>(top) + 2, 0);
        for (It it = first; it != last; ++it) ++m_rankCount[static_cast<std::size_t>(it->rank) + 1];
        for (std::size_t r = 1; r < m_rankCount.size(); ++r) m_rankCount[r] += m_rankCount[r - 1];
        m_byRank.resize(static_cast<std::size_t>(last - first));
        for (It it = first; it != last; ++it)
            m_byRank[static_cast<std::size_t>(m_rankCount[static_cast<std::size_t>(it->rank)]++)] =
                *it;
        // A heap whose front is the worst of the best so far.
        m_best.clear();
        const std::size_t n = m_byRank.size();
        for (std::size_t i = 0; i < n; ++i) {
            // In this order the candidates and their parents are all over memory: ask for them
            // ahead, the candidate first, then its parent once the candidate is in.
            if (i + 16 < n)
                __builtin_prefetch(&m_heldInputs[static_cast<std::size_t>(m_byRank[i + 16].index)]);
            if (i + 8 < n) {
                const HeldInput& ahead =
                    m_heldInputs[static_cast<std::size_t>(m_byRank[i + 8].index)];
                const char* held = reinterpret_cast<const char*>(
                    &m_layer[static_cast<std::size_t>(ahead.parent)].held);
                for (int line = 0; line < 3; ++line) __builtin_prefetch(held + 64 * line);
            }
            Ranked& r = m_byRank[i];
            const bool full = static_cast<int>(m_best.size()) == count;
            if (full && r.rank > m_best.front().held) break;
            r.held = heldRank(m_heldInputs[static_cast<std::size_t>(r.index)]);
            assert(r.held >= r.rank);
            if (!full) {
                m_best.push_back(r);
                std::push_heap(m_best.begin(), m_best.end(), better);
            } else if (better(r, m_best.front())) {
                std::pop_heap(m_best.begin(), m_best.end(), better);
                m_best.back() = r;
                std::push_heap(m_best.begin(), m_best.end(), better);
            }
        }
        std::copy(m_best.begin(), m_best.end(), first);
    }

    // The step `p` plays its slide from `from`; `node` is the state it leaves, m_layer[parent].
    void offer(const Position& from, const Pending& p, const Kept& node, int parent, int shifts) {
        const rules::Slide& slide = p.at->slide;
        const Step& step = p.step;
        const std::uint64_t print = p.print;
        // Positions that differ only in where the columns stand are one state: the shifts
        // between them are free, and the next step brings a column where it needs it anyway.
        if (m_seen.contains(print)) return;
        if (const int* found = m_index.find(print)) {
            // The shifts stand apart, in a small array, since most repeats bring no fewer.
            int& fewest = m_shifts[static_cast<std::size_t>(*found)];
            if (shifts < fewest) {
                fewest = shifts;
                Candidate& old = m_candidates[static_cast<std::size_t>(*found)];
                // Its columns stand where this way leaves them.
                old.parent = parent;
                old.at = p.at;
                old.step = step;
                old.shifts = shifts;
                m_heldInputs[static_cast<std::size_t>(*found)] = heldInput(
                    from, p, parent, rowWordAfter(from, slide, step.slide), old.bound, old.parked);
            }
            return;
        }
        const int movedColour = from.cell[slide.from];
        const int to = step.slide.position + step.slide.direction;
        const bool crossed =
            to == 0 || to == 6 || step.slide.position == 0 || step.slide.position == 6;
        const std::uint64_t word = rowWordAfter(from, slide, step.slide);
        const CostTable after = tableAfter(
            node.table, [&](int c, int row) -> const Ways& { return node.ways[c][row - 1]; },
            [&](int c, std::array<Ways, rules::kRows>& rows) {
                std::array<std::uint8_t, 5> places = node.places[c];
                for (std::uint8_t& place : places) {
                    if (place == p.fromPlace) {
                        place = p.toPlace;
                        break;
                    }
                }
                waysOf(places, rows);
            },
            from, step.slide.row, crossed ? movedColour - 1 : -1, word);
        const int bound = bestAssignment(after);
        // No solution through it could be as short as the pass is allowed to go.
        if (m_slides + bound > m_maxSlides) return;
        // A ball that leaves the board parks, one that comes onto it leaves its parking cell;
        // shifts keep every parked ball parked.
        const int parked = node.parked + (to == 0 || to == 6 ? 1 : 0) -
                           (step.slide.position == 0 || step.slide.position == 6 ? 1 : 0);
        const PositionKey& key = p.key;
        const int index = static_cast<int>(m_candidates.size());
        m_index.insert(print, index);
        m_candidates.push_back(Candidate{key, parent, p.at, step, shifts, bound, parked, after});
        m_heldInputs.push_back(heldInput(from, p, parent, word, bound, parked));
        m_shifts.push_back(shifts);
        m_order.push_back(Ranked{
            rank(bound, parked), 0,
            static_cast<std::uint32_t>(KeyHash{}(PositionKey{key.lo ^ m_seed, key.hi})), index});
        if (bound == 0 && played(from, slide).solved()) m_solved.push_back(index);
    }

    int m_width;
    int m_maxSlides;
    int m_slides = 0;  // of the layer being built
    int m_stall;
    std::uint64_t m_seed;
    std::optional<Clock::time_point> m_deadline;
    std::vector<PathNode> m_path;  // every state kept, by the step that led to it
    std::vector<Kept> m_layer;     // the layer being expanded
    std::vector<Kept> m_nextLayer;
    std::vector<Candidate> m_candidates;
    std::vector<int> m_shifts;  // the candidates' shifts
    std::vector<HeldInput> m_heldInputs;
    std::vector<Ranked> m_order;  // of the candidates, in the order they came
    std::vector<int> m_solved;    // candidates that are solved
    std::vector<Pending> m_pending;
    std::vector<int> m_rankCount;  // keepByHeld's, kept for their memory
    std::vector<Ranked> m_byRank;
    std::vector<Ranked> m_best;
    KeyMap m_index;
    KeySet m_seen;
};

// A pass whose best bound has not fallen for this many slides is wandering on a plateau: the
// next pass, with other ties, usually does not.
constexpr int kStallSlides = 60;
// A first solution longer than this share of the bound (plus ten slides) gets one more pass.
constexpr int kRetryPercent = 160;
// A time budget starts with a beam this narrow; the next one takes this share of the time left.
constexpr int kFirstTimedWidth = 64;
constexpr double kTimedShare = 0.6;
// The beams after the widest hold the side bound's next plans in turn, then its best again: a
// beam that follows another plan finds routes the first misses, more often than other ties do.
constexpr int kTimedPlans = 3;
constexpr int kWidestBeam = 1 << 20;
// Under a time budget, the shortening pass's share of the time, and the states it looks at in a
// second (about its pace on a desktop core).
constexpr double kShortenShare = 0.1;
constexpr double kShortenStatesPerSecond = 1e6;

// --- exact search --------------------------------------------------------------------------------

// The position a key was made from (key() packs every cell's colour and both shift states).
Position fromKey(const PositionKey& k) {
    Position p;
    for (int flag = 0; flag < 21; ++flag)
        p.cell[flag] = static_cast<std::uint8_t>(k.lo >> (3 * flag) & 7);
    for (int flag = 21; flag < rules::kFlags; ++flag) {
        p.cell[flag] = static_cast<std::uint8_t>(k.hi >> (3 * (flag - 21)) & 7);
    }
    p.leftShift = static_cast<int>(k.hi >> 56 & 15);
    p.rightShift = static_cast<int>(k.hi >> 60 & 15);
    deriveFlags(p);
    return p;
}

// A* over steps (one slide each, shifts free) with the lower bounds, which never overestimate,
// so the first solved position taken from the open list has the fewest slides. States reached
// again by fewer slides are opened again, since the bounds need not be consistent.
class Exact {
public:
    explicit Exact(std::size_t maxStates) : m_maxStates(maxStates) {}

    std::optional<std::vector<Step>> run(const Position& start) {
        add(start, -1, Step{}, 0, rowBound(start));
        while (true) {
            const int at = pop();
            if (at < 0) return std::nullopt;
            const Record record = m_records[at];
            const Position p = fromKey(record.key);
            if (p.solved()) return path(at);
            const CostTable table = costTable(p);
            WaysTable ways(p);
            bool full = false;
            Steps(p).forEach([&](const Position& from, const SlideAt& slide, const Step& step) {
                if (full) return;
                const Position next = played(from, slide.slide);
                const int g = record.slides + 1;
                const PositionKey key = next.shiftFreeKey();
                if (const int* seen = m_best.find(key)) {
                    if (m_records[*seen].slides <= g) return;
                }
                if (m_records.size() >= m_maxStates) {
                    full = true;
                    return;
                }
                add(next, at, step, g,
                    g + bestAssignment(tableAfter(
                            table, [&](int c, int row) -> const Ways& { return ways.at(c, row); },
                            [&](int c, std::array<Ways, rules::kRows>& rows) {
                                waysOf(next, c, rows);
                            },
                            next, step.slide)));
            });
            if (full) return std::nullopt;
        }
    }

    std::size_t states() const { return m_records.size(); }

private:
    struct Record {
        PositionKey key;
        PositionKey same;  // the shift-free key
        int parent = -1;
        int slides = 0;
        Step step;
        int f = 0;
        bool sides = false;  // f counts sideBound already
    };

    void add(const Position& p, int parent, const Step& step, int slides, int f) {
        const int index = static_cast<int>(m_records.size());
        // One entry for all the positions the shifts alone reach: they need the same slides.
        m_records.push_back(Record{p.key(), p.shiftFreeKey(), parent, slides, step, f});
        if (int* seen = m_best.find(m_records.back().same)) {
            *seen = index;
        } else {
            m_best.insert(m_records.back().same, index);
        }
        m_open.push(index, f);
    }

    // The next entry, skipping those that a shorter way to the same position has replaced.
    // The stronger bound costs some forty times the per-row one, so only an entry about to be
    // opened pays for it, and goes back in line if it says the entry lies further.
    int pop() {
        for (int at = m_open.pop(); at >= 0; at = m_open.pop()) {
            Record& r = m_records[static_cast<std::size_t>(at)];
            if (*m_best.find(r.same) != at) continue;
            if (!r.sides) {
                r.sides = true;
                const int f = r.slides + sideBound(fromKey(r.key));
                if (f > r.f) {
                    r.f = f;
                    m_open.push(at, f);
                    continue;
                }
            }
            return at;
        }
        return -1;
    }

    std::vector<Step> path(int at) const {
        std::vector<Step> steps;
        for (; m_records[at].parent >= 0; at = m_records[at].parent)
            steps.push_back(m_records[at].step);
        std::reverse(steps.begin(), steps.end());
        return steps;
    }

    std::size_t m_maxStates;
    std::vector<Record> m_records;
    BucketQueue m_open;
    KeyMap m_best;
};

Solution toSolution(const std::vector<Step>& steps, int bound) {
    Solution out;
    out.found = true;
    out.lowerBound = bound;
    for (const Step& step : steps) {
        appendStep(step, out.moves);
        out.shifts += step.shifts();
    }
    out.slides = static_cast<int>(steps.size());
    return out;
}

}  // namespace

int lowerBound(const Position& position) {
    return sideBound(position);
}

namespace {

constexpr std::uint64_t passSeed(int pass) {
    return 0x9E3779B97F4A7C15ULL * static_cast<std::uint64_t>(pass + 1);
}

// The effort budget: passes of the given width (a stalled pass gives way to the next, wider
// one), and one more look when the first solution is long for the per-row bound `bound`.
std::optional<std::vector<Step>> searchByEffort(const Position& position, const HeldSides& held,
                                                const SolveOptions& options, int bound) {
    std::optional<std::vector<Step>> best;
    bool retried = false;
    for (int pass = 0; pass < options.passes; ++pass) {
        // Other ties first, then a little wider: a wide beam costs more than a stall does.
        const int width = std::max(1, options.beamWidth) * (2 + pass / 2) / 2;
        const bool last = pass + 1 == options.passes;
        // Only a shorter solution is of use to a later pass.
        const int cap = best ? static_cast<int>(best->size()) - 1 : options.maxSlides;
        Beam beam(position, held, width, cap, last || best ? 0 : kStallSlides, passSeed(pass));
        std::optional<std::vector<Step>> steps = beam.run();
        if (steps && (!best || steps->size() < best->size())) best = std::move(steps);
        if (!best) continue;
        const int slides = static_cast<int>(best->size());
        // A long solution from the first pass is worth one more look with other ties.
        if (retried || pass > 0 || slides * 100 <= kRetryPercent * bound + 1000) break;
        retried = true;
    }
    return best;
}

// The time budget: a narrow beam first, which finishes in milliseconds and always runs to the
// end, so there is a solution whatever the budget; then beams up to four times wider each, as
// wide as a share of the time left allows at the pace of the last one (a wider beam costs a
// little more per state, so the pace is only trusted that far), and narrower ones with other
// ties and other plans (kTimedPlans) in what is left. One wide beam finds shorter solutions than
// several narrower ones in the same time. A beam the clock overtakes gives up, and the shortest
// solution so far is kept.
// `plans`: the held counts at the start of the side bound's best plans, the best first.
std::optional<std::vector<Step>> searchByTime(const Position& position,
                                              const std::vector<HeldSides>& plans,
                                              const SolveOptions& options, int bound) {
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(options.seconds));
    std::optional<std::vector<Step>> best;
    int width = kFirstTimedWidth;
    int narrower = 0;  // beams since the widest
    for (int pass = 0;; ++pass) {
        const Clock::time_point began = Clock::now();
        const int cap = best ? static_cast<int>(best->size()) - 1 : options.maxSlides;
        const HeldSides& follow = plans[static_cast<std::size_t>(narrower) % plans.size()];
        Beam beam(position, follow, width, cap, 0, passSeed(pass));
        if (best) beam.setDeadline(deadline);
        std::optional<std::vector<Step>> steps = beam.run();
        if (steps && (!best || steps->size() < best->size())) best = std::move(steps);
        if (best && static_cast<int>(best->size()) <= bound) break;  // nothing shorter exists
        const Clock::time_point now = Clock::now();
        if (now >= deadline) break;
        const double took = std::chrono::duration<double>(now - began).count();
        const double left = std::chrono::duration<double>(deadline - now).count();
        const double fits = static_cast<double>(width) * kTimedShare * left / std::max(took, 1e-4);
        if (fits < kFirstTimedWidth) break;
        const int next =
            static_cast<int>(std::min({fits, 4.0 * width, static_cast<double>(kWidestBeam)}));
        if (next < width || narrower > 0) ++narrower;
        width = next;
    }
    return best;
}

}  // namespace

Solution solve(const Position& position, const SolveOptions& options) {
    const bool timed = options.seconds > 0;
    // One search of the side bound gives the bound and the plans the beams follow.
    std::vector<HeldSides> plans;
    const std::vector<SplitPlan> bestPlans = bestSplits(position, timed ? kTimedPlans : 1);
    for (const SplitPlan& plan : bestPlans) plans.push_back(heldSides(position, plan.split));
    const int bound = bestPlans.front().slides;
    const bool pass = options.shorten.states > 0;
    ShortenOptions shortening = options.shorten;
    std::optional<std::vector<Step>> steps;
    if (timed) {
        // The pass gets a share of the time, as states at its usual pace.
        SolveOptions beams = options;
        if (pass) {
            beams.seconds = options.seconds * (1 - kShortenShare);
            shortening.deadline =
                Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(options.seconds));
            shortening.states = std::max(shortening.states,
                                         static_cast<std::size_t>(options.seconds * kShortenShare *
                                                                  kShortenStatesPerSecond));
        }
        steps = searchByTime(position, plans, beams, bound);
    } else {
        steps = searchByEffort(position, plans.front(), options, rowBound(position));
    }
    if (!steps) {
        Solution none;
        none.lowerBound = bound;
        return none;
    }
    const Solution found = toSolution(*steps, bound);
    if (!pass || found.slides <= bound) return found;
    return shorten(position, found, shortening);
}

Solution solveExact(const Position& position, std::size_t maxStates) {
    Exact search(maxStates);
    const std::optional<std::vector<Step>> steps = search.run(position);
    if (!steps) {
        Solution none;
        none.lowerBound = lowerBound(position);
        return none;
    }
    return toSolution(*steps, lowerBound(position));
}

std::optional<Move> nextMove(const Position& position, const SolveOptions& options) {
    const Solution solution = solve(position, options);
    if (!solution.found || solution.moves.empty()) return std::nullopt;
    return solution.moves.front();
}

std::optional<Move> nextMove(const Play_Screen& screen, const SolveOptions& options) {
    const std::optional<Position> position = Position::fromScreen(screen);
    if (!position) return std::nullopt;
    return nextMove(*position, options);
}

std::optional<Position> replay(Position position, const std::vector<Move>& moves) {
    for (const Move& m : moves) {
        if (!apply(position, m)) return std::nullopt;
    }
    return position;
}

std::vector<std::array<int, 25>> firstDeals(int count) {
    resetDealGenerator();
    std::vector<std::array<int, 25>> deals;
    deals.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int n = 0; n < count; ++n) deals.push_back(dealBoard());
    resetDealGenerator();
    return deals;
}

}  // namespace rs::game::solver
