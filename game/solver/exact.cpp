#include <algorithm>
#include <optional>
#include <vector>

#include "game/solver/bound.h"
#include "game/solver/keys.h"
#include "game/solver/row_bound.h"
#include "game/solver/search.h"
#include "game/solver/solver.h"
#include "game/solver/steps.h"

// The exact search (solveExact): A* over the beam's steps, for positions near solved.

namespace rs::game::solver {
namespace {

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

}  // namespace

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

}  // namespace rs::game::solver
