#include "game/solver/shorten.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "game/solver/keys.h"
#include "game/solver/search.h"

namespace rs::game::solver {
namespace {

using rules::ParkColumn;

// --- where a ball stands, shifts aside ---------------------------------------------------------

// A ball stands on one of the places shifts do not change (position.h's placeOf).
constexpr int kLeftCells = 25;
constexpr int kRightCells = 30;

// Slides one ball needs, alone on the board, from place to place: along its row, and between a
// row's end and any column cell some shift state stands level with that row.
using Distances = std::array<std::array<std::uint8_t, kPlaces>, kPlaces>;

const Distances& distances() {
    static const Distances table = [] {
        std::array<std::vector<int>, kPlaces> next;
        const auto link = [&](int a, int b) {
            next[a].push_back(b);
            next[b].push_back(a);
        };
        for (int row = 0; row < rules::kRows; ++row) {
            for (int pos = 0; pos + 1 < 5; ++pos) link(row * 5 + pos, row * 5 + pos + 1);
            for (int cell = 0; cell < rules::kRows; ++cell) {
                const int level = row + 1;
                if (level < parkLevel(cell, rules::kRaised) ||
                    level > parkLevel(cell, rules::kLowered)) {
                    continue;
                }
                link(row * 5, kLeftCells + cell);
                link(row * 5 + 4, kRightCells + cell);
            }
        }
        Distances d{};
        for (int from = 0; from < kPlaces; ++from) {
            d[from].fill(255);
            std::vector<int> queue{from};
            d[from][from] = 0;
            for (std::size_t at = 0; at < queue.size(); ++at) {
                for (const int to : next[queue[at]]) {
                    if (d[from][to] != 255) continue;
                    d[from][to] = static_cast<std::uint8_t>(d[from][queue[at]] + 1);
                    queue.push_back(to);
                }
            }
        }
        return d;
    }();
    return table;
}

// The cheapest matching of five balls to five places: balls in order, over the sets of places
// already taken.
int matching(const std::array<std::uint8_t, 5>& balls, const std::array<std::uint8_t, 5>& goal) {
    const Distances& d = distances();
    return cheapestAssignment([&](int ball, int t) { return int{d[balls[ball]][goal[t]]}; });
}

// A position up to shifts: Position::shiftFreeKey, three bits a place in the order above, places
// 0..20 in the low word.
using ClassKey = PositionKey;

ClassKey classKey(const Position& p) {
    return p.shiftFreeKey();
}

// --- a solution as slides ------------------------------------------------------------------------

// One slide and the shift state its column must stand in (0 for a slide on the board alone).
// The shifts between slides follow from these, each column shifted only when a slide needs it,
// which is the fewest shifts for the same slides.
struct Step {
    Move slide;
    int state = 0;
};

ParkColumn columnOf(const Move& slide) {
    const int to = slide.position + slide.direction;
    if (slide.position == 0 || to == 0) return ParkColumn::Left;
    if (slide.position == rules::kPositions - 1 || to == rules::kPositions - 1)
        return ParkColumn::Right;
    return ParkColumn::None;
}

// Plays `step` on `p`; false when the rules refuse it.
bool play(Position& p, const Step& step, std::vector<Move>* out = nullptr) {
    const ParkColumn column = columnOf(step.slide);
    if (column != ParkColumn::None && !shiftTo(p, column, step.state, out)) return false;
    if (!apply(p, step.slide)) return false;
    if (out != nullptr) out->push_back(step.slide);
    return true;
}

std::optional<std::vector<Step>> stepsOf(Position p, const std::vector<Move>& moves) {
    std::vector<Step> steps;
    for (const Move& m : moves) {
        if (m.kind == Move::Kind::Slide) {
            const ParkColumn column = columnOf(m);
            steps.push_back(Step{m, column == ParkColumn::None ? 0 : p.shiftState(column)});
        }
        if (!apply(p, m)) return std::nullopt;
    }
    return steps;
}

int shiftsOf(const std::vector<Move>& moves) {
    return static_cast<int>(std::count_if(
        moves.begin(), moves.end(), [](const Move& m) { return m.kind == Move::Kind::Shift; }));
}

// The position after each step: [0] the start, [k] after k slides; nullopt when one fails.
std::optional<std::vector<Position>> positionsOf(const Position& start,
                                                 const std::vector<Step>& steps) {
    std::vector<Position> out{start};
    out.reserve(steps.size() + 1);
    for (const Step& step : steps) {
        Position p = out.back();
        if (!play(p, step)) return std::nullopt;
        out.push_back(p);
    }
    return out;
}

// --- the search for a shorter stretch ----------------------------------------------------------

// A slide and the move a player makes for it.
struct SlideAt {
    rules::Slide slide;
    Move move;
};

// Calls `fn(from, slide, step, shifts)` for every slide from `base`, a column's slides in each
// of its shift states: `from` is `base` with the column shifted (`shifts` shifts), and the slide
// is played from there. Only balls for which `movable(from, flag)` holds are moved. Nothing is
// played, so a caller that has seen where a slide leads need not copy a position.
template <class Movable, class Fn>
void forEachSlide(const Position& base, Movable&& movable, Fn&& fn) {
    // [0]: along the rows, on the board; [1], [2]: out of and into the left and right columns.
    static const auto lists = [] {
        std::array<std::vector<SlideAt>, 3> out;
        const auto add = [&](std::vector<SlideAt>& list, int row, int pos, int dir) {
            const std::optional<rules::Slide>& slide =
                slideTable()[rules::slotIndex(row, pos)][dir < 0 ? 0 : 1];
            if (slide) list.push_back(SlideAt{*slide, Move::slide(row, pos, dir)});
        };
        for (int row = 1; row <= rules::kRows; ++row) {
            for (int pos = 1; pos <= 5; ++pos) {
                if (pos > 1) add(out[0], row, pos, -1);
                if (pos < 5) add(out[0], row, pos, +1);
            }
            add(out[1], row, 0, +1);
            add(out[1], row, 1, -1);
            add(out[2], row, 6, -1);
            add(out[2], row, 5, +1);
        }
        return out;
    }();
    const auto slides = [&](const Position& from, const std::vector<SlideAt>& list, int state,
                            int shifts) {
        for (const SlideAt& at : list) {
            if (!rules::canSlide(from.slotEmpty, at.slide) || from.cell[at.slide.from] == kNoBall ||
                !movable(from, at.slide.from)) {
                continue;
            }
            fn(from, at.slide, Step{at.move, state}, shifts);
        }
    };
    slides(base, lists[0], 0, 0);
    for (const ParkColumn column : {ParkColumn::Left, ParkColumn::Right}) {
        const int now = base.shiftState(column);
        // The present state first, so a position reached either way keeps the fewer shifts.
        for (const int state :
             {now, now == rules::kRaised ? 2 : 1, now == rules::kLowered ? 2 : 3}) {
            Position shifted = base;
            if (!shiftTo(shifted, column, state)) continue;
            slides(shifted, lists[column == ParkColumn::Left ? 1 : 2], state,
                   std::abs(state - now));
        }
    }
}

// Which ball stands on each place (0 for none), so a search can move only some of them.
using Ids = std::array<std::uint8_t, kPlaces>;

// The places a slide (just played, giving `next`) took its ball from and to.
std::pair<int, int> slidPlaces(const Position& next, const Move& slide) {
    const int from = rules::slotIndex(slide.row, slide.position);
    const int to = rules::slotIndex(slide.row, slide.position + slide.direction);
    return {placeOf(from, next.leftShift, next.rightShift),
            placeOf(to, next.leftShift, next.rightShift)};
}

struct Shortcut {
    int saving = 0;
    int to = 0;  // the path's position it reaches
    std::vector<Step> steps;
};

// A* from the path's position `from` towards its position `goal` with stretchBound, which never
// overestimates and changes by at most one a slide, so the first time the goal comes off the
// open list it has the fewest slides (of those moving the balls allowed). Only stretches
// shorter than the path's own are looked at. On the way, any later position of the path
// reached in fewer slides than the path takes is noted; the best saving found is returned.
class Stretch {
public:
    /// Moves only the balls in `moving` (bit n for ball n of `ids`).
    Stretch(const std::vector<Position>& path, const KeyTable& lastAt, int from, int goal,
            const Ids& ids, std::uint32_t moving, std::size_t maxStates)
        : m_lastAt(lastAt),
          m_from(from),
          m_limit(goal - from),
          m_moving(moving),
          m_maxStates(maxStates) {
        m_goalKey = classKey(path[goal]);
        m_goal = placesOf(path[goal]);
        Node start{path[from], classKey(path[from]), placesOf(path[from]), ids, -1, {}, 0, 0, {}};
        for (int c = 0; c < kColours; ++c) {
            start.cost[c] = static_cast<std::uint8_t>(matching(start.places[c], m_goal[c]));
        }
        m_nodes.push_back(start);
        m_best.set(start.key, 0);
        m_open.push(0, h(start));
    }

    std::size_t states() const { return m_nodes.size(); }
    bool cutOff() const { return m_cutOff; }

    Shortcut run() {
        while (true) {
            const int at = m_open.pop();
            if (at < 0) break;
            const Node node = m_nodes[at];
            if (*m_best.find(node.key) < node.slides) continue;
            if (node.key == m_goalKey) break;  // nothing shorter remains to be found towards it
            bool full = false;
            const auto movable = [&](const Position& p, int flag) {
                const int id = node.ids[placeOf(flag, p.leftShift, p.rightShift)];
                return (m_moving >> id & 1) != 0;
            };
            forEachSlide(
                node.position, movable,
                [&](const Position& from, const rules::Slide& slide, const Step& step, int shifts) {
                    if (full) return;
                    if (m_nodes.size() >= m_maxStates) {
                        full = true;
                        return;
                    }
                    offer(at, node, from, slide, step, shifts);
                });
            if (full) {
                m_cutOff = true;
                break;
            }
        }
        Shortcut out;
        if (m_found < 0) return out;
        out.saving = m_saving;
        out.to = m_foundTo;
        for (int at = m_found; m_nodes[at].parent >= 0; at = m_nodes[at].parent)
            out.steps.push_back(m_nodes[at].step);
        std::reverse(out.steps.begin(), out.steps.end());
        return out;
    }

private:
    struct Node {
        Position position;
        ClassKey key;
        Places places;
        Ids ids;
        int parent = -1;
        Step step;
        int slides = 0;
        int shifts = 0;
        std::array<std::uint8_t, kColours> cost{};
    };

    static int h(const Node& n) {
        int sum = 0;
        for (const std::uint8_t c : n.cost) sum += c;
        return sum;
    }

    // The slide goes from `from`, the node's position with a column shifted.
    void offer(int parent, const Node& node, const Position& from, const rules::Slide& slide,
               const Step& step, int shifts) {
        const int slides = node.slides + 1;
        // One ball moved from place to place; the shifts before it moved none.
        const int a = placeOf(slide.from, from.leftShift, from.rightShift);
        const int b = placeOf(slide.to, from.leftShift, from.rightShift);
        const std::uint8_t colour = from.cell[slide.from];
        ClassKey key = node.key;
        setPlace(key, a, kNoBall);
        setPlace(key, b, colour);
        const int* seen = m_best.find(key);
        if (seen != nullptr && *seen <= slides) return;
        // Only the moved ball's colour can cost more or less now.
        const int c = colour - 1;
        std::array<std::uint8_t, 5> places = node.places[c];
        for (std::uint8_t& place : places) {
            if (place == a) {
                place = static_cast<std::uint8_t>(b);
                break;
            }
        }
        const int cost = matching(places, m_goal[c]);
        const int f = slides + h(node) - node.cost[c] + cost;
        const int* later = m_lastAt.find(key);
        const int saving = later == nullptr ? 0 : *later - m_from - slides;
        if (f >= m_limit && saving <= m_saving) return;
        const int index = static_cast<int>(m_nodes.size());
        m_nodes.push_back(Node{played(from, slide), key, node.places, node.ids, parent, step,
                               slides, node.shifts + shifts, node.cost});
        Node& next = m_nodes.back();
        next.ids[b] = next.ids[a];
        next.ids[a] = 0;
        next.places[c] = places;
        next.cost[c] = static_cast<std::uint8_t>(cost);
        m_best.set(key, slides);
        if (saving > m_saving) {
            m_saving = saving;
            m_found = index;
            m_foundTo = *later;
        }
        if (f < m_limit) m_open.push(index, f);
    }

    const KeyTable& m_lastAt;
    int m_from;
    int m_limit;
    std::uint32_t m_moving;
    std::size_t m_maxStates;
    ClassKey m_goalKey;
    Places m_goal{};
    std::vector<Node> m_nodes;
    KeyTable m_best;
    BucketQueue m_open;
    int m_saving = 0;
    int m_found = -1;
    int m_foundTo = 0;
    bool m_cutOff = false;
};

}  // namespace

int stretchBound(const Position& from, const Position& to) {
    const Places balls = placesOf(from);
    const Places goal = placesOf(to);
    int sum = 0;
    for (int c = 0; c < kColours; ++c) sum += matching(balls[c], goal[c]);
    return sum;
}

Solution shorten(const Position& start, const Solution& solution, const ShortenOptions& options,
                 ShortenStats* stats) {
    ShortenStats counts;
    const struct Report {
        ShortenStats& counts;
        ShortenStats* out;
        ~Report() {
            if (out != nullptr) *out = counts;
        }
    } report{counts, stats};
    if (!solution.found) return solution;
    const std::optional<Position> end = replay(start, solution.moves);
    if (!end || !end->solved()) return solution;
    std::optional<std::vector<Step>> parsed = stepsOf(start, solution.moves);
    if (!parsed) return solution;
    std::vector<Step> steps = std::move(*parsed);
    const int slidesBefore = static_cast<int>(steps.size());
    const int shiftsBefore = shiftsOf(solution.moves);

    std::size_t budget = options.states;
    const int window = std::max(2, options.window);
    // Sweeps from the start to the end; a stretch cut may open others behind it, so another
    // sweep follows one that cut something.
    for (bool cut = true; cut && budget > 0;) {
        cut = false;
        std::optional<std::vector<Position>> path = positionsOf(start, steps);
        std::vector<Ids> ids;
        std::vector<std::uint8_t> moved;  // the ball each step moves
        // Where the path stands last in each of its states. A search from step `from` asks
        // only for states after it: one standing last before it gives no saving, as if absent.
        KeyTable lastAt;
        const auto follow = [&] {
            lastAt = KeyTable();
            for (int k = 0; k < static_cast<int>(path->size()); ++k)
                lastAt.set(classKey((*path)[k]), k);
            ids.assign(1, Ids{});
            moved.clear();
            std::uint8_t n = 0;
            for (int flag = 0; flag < rules::kFlags; ++flag) {
                if (start.cell[flag] != kNoBall)
                    ids[0][placeOf(flag, start.leftShift, start.rightShift)] = ++n;
            }
            for (std::size_t k = 0; k < steps.size(); ++k) {
                const auto [a, b] = slidPlaces((*path)[k + 1], steps[k].slide);
                Ids next = ids.back();
                moved.push_back(next[a]);
                next[b] = next[a];
                next[a] = 0;
                ids.push_back(next);
            }
        };
        if (path) follow();
        const auto late = [&] {
            if (options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed))
                return true;
            return options.deadline && std::chrono::steady_clock::now() > *options.deadline;
        };
        for (int from = 0; path && from + 1 < static_cast<int>(path->size()) && budget > 0;) {
            if (late()) {
                budget = 0;
                break;
            }
            const int last = static_cast<int>(path->size()) - 1;
            Shortcut found;
            // The path comes back to where it stood: the loop goes with no search.
            if (const int again = *lastAt.find(classKey((*path)[from])); again > from) {
                found.saving = again - from;
                found.to = again;
            } else {
                const int goal = std::min(last, from + window);
                std::uint32_t moving = 0;
                for (int k = from; k < goal; ++k) moving |= std::uint32_t{1} << moved[k];
                Stretch search(*path, lastAt, from, goal, ids[from], moving,
                               std::min(options.searchStates, budget));
                found = search.run();
                budget -= std::min(budget, search.states());
                ++counts.searches;
                counts.states += search.states();
                counts.cutOff += search.cutOff() ? 1 : 0;
            }
            if (found.saving <= 0) {
                ++from;
                continue;
            }
            std::vector<Step> next(steps.begin(), steps.begin() + from);
            next.insert(next.end(), found.steps.begin(), found.steps.end());
            next.insert(next.end(), steps.begin() + found.to, steps.end());
            std::optional<std::vector<Position>> nextPath = positionsOf(start, next);
            if (!nextPath || !nextPath->back().solved()) {
                ++from;  // cannot happen with the rules' own moves; keep the path as it was
                continue;
            }
            steps = std::move(next);
            path = std::move(nextPath);
            follow();
            ++counts.stretchesCut;
            cut = true;
        }
    }

    Solution out;
    out.found = true;
    out.lowerBound = solution.lowerBound;
    Position p = start;
    for (const Step& step : steps) {
        if (!play(p, step, &out.moves)) return solution;
    }
    if (!p.solved()) return solution;
    out.slides = static_cast<int>(steps.size());
    out.shifts = shiftsOf(out.moves);
    if (out.slides > slidesBefore || (out.slides == slidesBefore && out.shifts >= shiftsBefore)) {
        return solution;
    }
    return out;
}

}  // namespace rs::game::solver
