#include "desktop/solve_cli.h"

#include <charconv>

#include "game/solver/position.h"
#include "game/solver/solver.h"

namespace rs::desktop {
namespace {

constexpr int kMaxDeal = 1'000'000;
// Beyond these a search would run for hours or exhaust memory.
constexpr int kMaxBudgetWidth = 1 << 20;
constexpr double kMaxBudgetSeconds = 3600;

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
    std::string text = R"(
Solver:
  --solve [N] [--budget B]
                        print a solution of the Nth deal of a fresh process (default 1), one
                        move a line ("slide ROW POS DIR" or "shift SIDE DIR"), then a line
                        "slides S shifts T bound B" (B: no solution has fewer slides); alone.
                        B trades time for shorter solutions: a number is the effort (states
                        the search keeps per slide, default @WIDTH@; the same solution every
                        run), a number with "s" a time budget in seconds (e.g. 10s)
  --demo                the deal plays itself through the touch path, at a pace to follow,
                        on a settings store of its own that is thrown away at the end
  H (in the window)     pulse the ball or the column of the next move of a solution
  hint (script)         print that move, or "none" when there is none to make
)";
    const std::string mark = "@WIDTH@";
    text.replace(text.find(mark), mark.size(), std::to_string(game::solver::kDefaultBeamWidth));
    return text;
}

std::optional<game::solver::SolveOptions> parseBudget(const std::string& text) {
    game::solver::SolveOptions options;
    if (!text.empty() && text.back() == 's') {
        double seconds = 0;
        const char* first = text.data();
        const char* last = text.data() + text.size() - 1;
        const auto [end, ec] = std::from_chars(first, last, seconds);
        if (first == last || ec != std::errc() || end != last || !(seconds > 0) ||
            seconds > kMaxBudgetSeconds) {
            return std::nullopt;
        }
        options.seconds = seconds;
        return options;
    }
    int width = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), width);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || width < 1 ||
        width > kMaxBudgetWidth) {
        return std::nullopt;
    }
    options.beamWidth = width;
    return options;
}

std::optional<int> runSolveCommand(const std::vector<std::string>& args, std::FILE* out,
                                   std::FILE* err) {
    std::size_t at = args.size();
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (isSolveFlag(args[i])) at = i;
    }
    if (at == args.size()) return std::nullopt;

    const auto refuse = [&](const std::string& why) {
        std::fprintf(err, "rowshift: %s\nTry 'rowshift --help'.\n", why.c_str());
        return 2;
    };
    if (at != 0) return refuse("--solve [N] [--budget B] stands alone");
    // --solve [N] or --solve=N, then --budget B or --budget=B.
    std::optional<std::string> number;
    std::optional<std::string> budget;
    std::size_t i = 0;
    if (args[0].size() > 8) {
        number = args[0].substr(8);
    } else if (args.size() > 1 && args[1].rfind("--", 0) != 0) {
        number = args[1];
        ++i;
    }
    for (++i; i < args.size(); ++i) {
        if (args[i] == "--budget" && i + 1 < args.size() && !budget) {
            budget = args[++i];
        } else if (args[i].rfind("--budget=", 0) == 0 && !budget) {
            budget = args[i].substr(9);
        } else {
            return refuse("--solve [N] [--budget B] stands alone");
        }
    }
    int deal = 1;
    if (number && !toDeal(*number, deal)) {
        return refuse("--solve needs a deal number from 1 to " + std::to_string(kMaxDeal) +
                      ", not \"" + *number + "\"");
    }
    game::solver::SolveOptions options;
    if (budget) {
        const std::optional<game::solver::SolveOptions> parsed = parseBudget(*budget);
        if (!parsed) {
            return refuse("--budget needs states a slide (1 to " + std::to_string(kMaxBudgetWidth) +
                          ") or seconds (\"10s\", at most " +
                          std::to_string(static_cast<int>(kMaxBudgetSeconds)) + "s), not \"" +
                          *budget + "\"");
        }
        options = *parsed;
    }

    const auto deals = game::solver::firstDeals(deal);
    const game::solver::Position start = game::solver::Position::fromDeal(deals.back());
    const game::solver::Solution solution = game::solver::solve(start, options);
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
