#include "game/solver/solver.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "game/puzzle/deal.h"
#include "game/solver/beam.h"
#include "game/solver/bound.h"
#include "game/solver/row_bound.h"
#include "game/solver/shorten.h"
#include "game/solver/steps.h"

// The budget driver: how solve() spends an effort or a time on beams (beam.h), the bound and
// the plans they follow (bound.h), and the shortening pass after them (shorten.h); and the
// small entry points around it.

namespace rs::game::solver {
namespace {

using Clock = std::chrono::steady_clock;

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
// Under a time budget, the shortening pass's share of the time, and the states it looks at in a
// second (about its pace on a desktop core).
constexpr double kShortenShare = 0.1;
constexpr double kShortenStatesPerSecond = 1e6;

bool cancelled(const SolveOptions& options) {
    return options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed);
}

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
        const int width = std::min(
            std::clamp(options.beamWidth, 1, kMaxBeamWidth) * (2 + pass / 2) / 2, kMaxBeamWidth);
        const bool last = pass + 1 == options.passes;
        // Only a shorter solution is of use to a later pass.
        const int cap = best ? static_cast<int>(best->size()) - 1 : options.maxSlides;
        BeamSettings beam;
        beam.width = width;
        beam.maxSlides = cap;
        beam.stall = last || best ? 0 : kStallSlides;
        beam.seed = passSeed(pass);
        beam.cancel = options.cancel;
        std::optional<std::vector<Step>> steps = beamSearch(position, held, beam);
        if (cancelled(options)) return std::nullopt;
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
        BeamSettings beam;
        beam.width = width;
        beam.maxSlides = cap;
        beam.seed = passSeed(pass);
        if (best) beam.deadline = deadline;
        beam.cancel = options.cancel;
        std::optional<std::vector<Step>> steps = beamSearch(position, follow, beam);
        if (cancelled(options)) return std::nullopt;
        if (steps && (!best || steps->size() < best->size())) best = std::move(steps);
        if (best && static_cast<int>(best->size()) <= bound) break;  // nothing shorter exists
        const Clock::time_point now = Clock::now();
        if (now >= deadline) break;
        const double took = std::chrono::duration<double>(now - began).count();
        const double left = std::chrono::duration<double>(deadline - now).count();
        const double fits = static_cast<double>(width) * kTimedShare * left / std::max(took, 1e-4);
        if (fits < kFirstTimedWidth) break;
        const int next =
            static_cast<int>(std::min({fits, 4.0 * width, static_cast<double>(kMaxBeamWidth)}));
        if (next < width || narrower > 0) ++narrower;
        width = next;
    }
    return best;
}

}  // namespace

int lowerBound(const Position& position) {
    return sideBound(position);
}

Solution solve(const Position& position, const SolveOptions& options) {
    const bool timed = options.seconds > 0;
    // One search of the side bound gives the bound and the plans the beams follow.
    std::vector<HeldSides> plans;
    const std::vector<SplitPlan> bestPlans = bestSplits(position, timed ? kTimedPlans : 1);
    for (const SplitPlan& plan : bestPlans) plans.push_back(heldSides(position, plan.split));
    const int bound = bestPlans.front().slides;
    const bool pass = options.shorten.states > 0;
    ShortenOptions shortening = options.shorten;
    shortening.cancel = options.cancel;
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
    if (!steps || cancelled(options)) {
        Solution none;
        none.lowerBound = bound;
        return none;
    }
    const Solution found = toSolution(*steps, bound);
    if (!pass || found.slides <= bound) return found;
    return shorten(position, found, shortening);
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

std::vector<std::array<int, 25>> firstDeals(int count) {
    resetDealGenerator();
    std::vector<std::array<int, 25>> deals;
    deals.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int n = 0; n < count; ++n) deals.push_back(dealBoard());
    resetDealGenerator();
    return deals;
}

}  // namespace rs::game::solver
