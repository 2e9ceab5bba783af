#include "desktop/solve_cli.h"

#include <charconv>

#include "game/solver/position.h"
#include "game/solver/solver.h"

namespace rs::desktop {
namespace {

constexpr int kMaxDeal = 1'000'000;

bool isSolveFlag(const std::string& arg) {
    return arg == "--solve" || arg.rfind("--solve=", 0) == 0;
}

bool toDeal(const std::string& text, int& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size() && out >= 1 &&
           out <= kMaxDeal;
}

}  // namespace

std::string solverUsage() {
    return R"(
Solver:
  --solve [N]           print a solution of the Nth deal of a fresh process (default 1), one
                        move a line ("slide ROW POS DIR" or "shift SIDE DIR"), then a line
                        "slides S shifts T bound B" (B: no solution has fewer slides); alone
  --demo                the deal plays itself through the touch path, at a pace to follow,
                        on a settings store of its own that is thrown away at the end
  H (in the window)     pulse the ball or the column of the next move of a solution
  hint (script)         print that move, or "none" when there is none to make
)";
}

std::optional<int> runSolveCommand(const std::vector<std::string>& args, std::FILE* out,
                                   std::FILE* err) {
    std::size_t at = args.size();
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (isSolveFlag(args[i])) at = i;
    }
    if (at == args.size()) return std::nullopt;

    int deal = 1;
    std::string number;
    bool hasNumber = false;
    if (args[at].size() > 8) {
        number = args[at].substr(8);
        hasNumber = true;
    } else if (at + 1 < args.size()) {
        number = args[at + 1];
        hasNumber = true;
    }
    const std::size_t used = 1 + (hasNumber && args[at].size() == 7 ? 1 : 0);
    if (args.size() != used || at != 0) {
        std::fprintf(err, "rowshift: --solve [N] stands alone\nTry 'rowshift --help'.\n");
        return 2;
    }
    if (hasNumber && !toDeal(number, deal)) {
        std::fprintf(err,
                     "rowshift: --solve needs a deal number from 1 to %d, not \"%s\"\nTry "
                     "'rowshift --help'.\n",
                     kMaxDeal, number.c_str());
        return 2;
    }

    const auto deals = game::solver::firstDeals(deal);
    const game::solver::Position start = game::solver::Position::fromDeal(deals.back());
    const game::solver::Solution solution = game::solver::solve(start);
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
