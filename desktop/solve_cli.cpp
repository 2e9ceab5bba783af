/*
 * Solves one numbered deal and prints its moves and then the counts to `out`; when the solver
 * finds nothing, one message goes to `err` and `out` stays untouched.
 */
#include "desktop/solve_cli.h"

#include "game/solver/position.h"

namespace rs::desktop {

int runSolveCommand(int deal, std::FILE* out, std::FILE* err) {
    return runSolveCommand(deal, game::solver::SolveOptions{}, out, err);
}

int runSolveCommand(int deal, const game::solver::SolveOptions& budget, std::FILE* out,
                    std::FILE* err) {
    // The wanted deal is the last in the list, and back() needs the list to hold at least one.
    const auto deals = game::solver::firstDeals(deal);
    const game::solver::Position start = game::solver::Position::fromDeal(deals.back());
    const game::solver::Solution solution = game::solver::solve(start, budget);
    if (!solution.found) {
        std::fprintf(err, "rowshift: no solution found for deal %d\n", deal);
        return 1;
    }
    for (const game::solver::Move& m : solution.moves) std::fprintf(out, "%s\n", m.text().c_str());
    std::fprintf(out, "slides %d shifts %d bound %d\n", solution.slides, solution.shifts,
                 solution.lowerBound);
    std::fflush(out);
    return 0;
}

}  // namespace rs::desktop
