#include "game/solver/beam.h"

#include <algorithm>
#include <cassert>

#include "game/solver/keys.h"
#include "game/solver/rank.h"
#include "game/solver/row_bound.h"
#include "game/solver/rows.h"
#include "game/solver/search.h"

namespace rs::game::solver {
namespace {

using Clock = std::chrono::steady_clock;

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
        first.patterns = rowPatterns(start);
        m_path.push_back(PathNode{});
        m_layer.push_back(first);
    }

    /// Gives up once the clock passes `deadline`, or once `cancel` is set.
    void setDeadline(Clock::time_point deadline) { m_deadline = deadline; }
    void setCancel(const std::atomic<bool>* cancel) { m_cancel = cancel; }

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
            if (m_cancel != nullptr && m_cancel->load(std::memory_order_relaxed))
                return std::nullopt;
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
        if (c.step.column == rules::ParkColumn::None) return played(parent.position, c.at->slide);
        Position shifted = parent.position;
        shiftTo(shifted, c.step.column, c.step.toState);
        return played(shifted, c.at->slide);
    }

    // Candidate `c`'s held rank (heldRank, rank.h), from its parent's held sides, without
    // playing its step.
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
    // falls. The held rank is never below the per-row rank (rank.h), so the candidates are looked
    // at in order of their per-row rank, and once that passes the worst of the best so far, no
    // later one can do better: about half of them need no held rank.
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
    const std::atomic<bool>* m_cancel = nullptr;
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

}  // namespace

std::optional<std::vector<Step>> beamSearch(const Position& start, const HeldSides& held,
                                            const BeamSettings& settings) {
    Beam beam(start, held, settings.width, settings.maxSlides, settings.stall, settings.seed);
    if (settings.deadline) beam.setDeadline(*settings.deadline);
    beam.setCancel(settings.cancel);
    return beam.run();
}

}  // namespace rs::game::solver
