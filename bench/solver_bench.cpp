// Solver timings. Without arguments it runs the Google Benchmark cases; with --survey it solves
// the first deals of a fresh process and random reachable positions, one solve per position,
// and prints the figures: solved counts, time per solve, solution lengths and their excess
// over the lower bound.
//
//   solver_bench --survey [--deals=1000] [--random=10000] [--from=K] [--budget=B]
//                [--threads=N] [--seed=S] [--csv=FILE]
//                [--shorten=STATES] [--window=W] [--search=S] [--tail=T] [--tail-states=S]
//                [--passes=P]
//   solver_bench --summary FILE...
//   solver_bench --gap [--scrambles=200] [--endgames=50] [--states=N]
//   solver_bench --solutions [--deals=200] [--random=1000] [--from=K] [--budget=B] [--threads=N]
//                [--seed=S] [--out=FILE]
//
// --from=K starts both sets at their Kth position (from 0), so several processes can share a
// survey over disjoint ranges; --csv writes one line per position, and --summary reads such
// files back and prints the figures of them all together. --budget is the solver's effort
// (states kept per slide) or, with an "s", a time budget in seconds; --passes=1 is one beam
// only, a quick way to compare ranks (docs/solver.md).
//
// Positions are shared out among N threads (default 1); each solve is timed on its own thread,
// so with other solves running beside it a time is, if anything, longer than alone.
//
// The solver's shortening pass (game/solver/shorten.h) runs after each search, as in the game,
// but timed apart: the lengths and time before it are reported and written beside the others.
// --shorten sets its effort, STATES in all (0: no pass), with W slides a stretch, S states a
// stretch. With T, the exact solver then takes the last T slides (an experiment, not the
// game's). Under a time budget the pass is part of the solve and its figures are not apart.
//
// --solutions writes every solution move by move, one position a line, solved as the game solves
// (the pass inside the solve), so two builds that should find the same solutions can be compared
// line by line (tools/solver-identity does).
//
// --gap compares the search with the exact solver where the exact one can finish: positions a
// few slides from solved, and the last slides of the search's own solutions of deals.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "game/solver/position.h"
#include "game/solver/shorten.h"
#include "game/solver/solver.h"

namespace {

using rs::game::solver::Position;
using rs::game::solver::Solution;

const std::vector<Position>& someDeals() {
    static const std::vector<Position> deals = [] {
        std::vector<Position> out;
        for (const auto& deal : rs::game::solver::firstDeals(16)) {
            out.push_back(Position::fromDeal(deal));
        }
        return out;
    }();
    return deals;
}

void BM_LowerBound(benchmark::State& state) {
    const auto& deals = someDeals();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rs::game::solver::lowerBound(deals[i++ % deals.size()]));
    }
}
BENCHMARK(BM_LowerBound);

void BM_SolveDeal(benchmark::State& state) {
    const auto& deals = someDeals();
    std::size_t i = 0;
    long slides = 0;
    for (auto _ : state) {
        const Solution s = rs::game::solver::solve(deals[i++ % deals.size()]);
        slides += s.slides;
        benchmark::DoNotOptimize(s.moves.data());
    }
    state.counters["slides"] =
        benchmark::Counter(static_cast<double>(slides), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SolveDeal)->Unit(benchmark::kMillisecond);

void BM_SolveRandomPosition(benchmark::State& state) {
    std::mt19937 random(99);
    std::vector<Position> positions;
    for (int n = 0; n < 16; ++n)
        positions.push_back(rs::game::solver::randomReachable(random, 1000));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rs::game::solver::solve(positions[i++ % positions.size()]).slides);
    }
}
BENCHMARK(BM_SolveRandomPosition)->Unit(benchmark::kMillisecond);

// --- survey --------------------------------------------------------------------------------------

struct Result {
    std::string set;  // "deal" or "random"
    std::size_t index = 0;
    bool found = false;
    bool replays = false;
    int slides = 0;
    int shifts = 0;
    int bound = 0;
    double seconds = 0;     // wall clock
    double cpuSeconds = 0;  // the solving thread's own processor time
    // With the shortening pass: the solve's own figures (the ones above include the pass).
    bool shortened = false;
    int slidesBefore = 0;
    int shiftsBefore = 0;
    double secondsBefore = 0;
    double cpuSecondsBefore = 0;
    // What the pass did (not in the files).
    int searches = 0;
    int searchesCutOff = 0;
    std::size_t states = 0;
};

// The calling thread's processor time: on a busy machine the wall clock also counts the time
// other processes had the core.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// An experiment the game does not make: after the pass, the exact solver on the solution's
// last slides, for a shorter way to any solved position. It seldom paid for its time.
struct ExactTail {
    int slides = 0;  // 0: none
    std::size_t states = 200'000;
};

Solution withExactTail(const Position& start, const Solution& solution, const ExactTail& tail) {
    if (tail.slides <= 0 || !solution.found || solution.slides <= 0) return solution;
    const int keep = std::max(0, solution.slides - tail.slides);
    // The moves up to the slide that starts the tail.
    std::vector<rs::game::solver::Move> moves;
    Position at = start;
    int slides = 0;
    for (const rs::game::solver::Move& m : solution.moves) {
        if (m.kind == rs::game::solver::Move::Kind::Slide && slides == keep) break;
        if (!rs::game::solver::apply(at, m)) return solution;
        slides += m.kind == rs::game::solver::Move::Kind::Slide ? 1 : 0;
        moves.push_back(m);
    }
    const Solution exact = rs::game::solver::solveExact(at, tail.states);
    if (!exact.found || exact.slides >= solution.slides - keep) return solution;
    moves.insert(moves.end(), exact.moves.begin(), exact.moves.end());
    Solution out = solution;
    out.moves = std::move(moves);
    out.slides = keep + exact.slides;
    out.shifts = static_cast<int>(
        std::count_if(out.moves.begin(), out.moves.end(), [](const rs::game::solver::Move& m) {
            return m.kind == rs::game::solver::Move::Kind::Shift;
        }));
    return out;
}

std::vector<Result> solveAll(const std::vector<Position>& positions, std::size_t first,
                             const rs::game::solver::SolveOptions& options, int threads,
                             const ExactTail& tail = {}) {
    // The search and the pass one after the other, so that both are timed.
    std::optional<rs::game::solver::ShortenOptions> shorten;
    rs::game::solver::SolveOptions search = options;
    if (options.shorten.states > 0 && options.seconds <= 0) {
        shorten = options.shorten;
        search.shorten.states = 0;
    }
    std::vector<Result> results(positions.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < positions.size(); i = next++) {
            const double cpu = threadSeconds();
            const auto start = std::chrono::steady_clock::now();
            Solution s = rs::game::solver::solve(positions[i], search);
            Result& r = results[i];
            if (shorten) {
                r.shortened = true;
                r.slidesBefore = s.slides;
                r.shiftsBefore = s.shifts;
                r.secondsBefore =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                r.cpuSecondsBefore = threadSeconds() - cpu;
                rs::game::solver::ShortenStats stats;
                s = rs::game::solver::shorten(positions[i], s, *shorten, &stats);
                r.searches = stats.searches;
                r.searchesCutOff = stats.cutOff;
                r.states = stats.states;
            }
            s = withExactTail(positions[i], s, tail);
            const auto end = std::chrono::steady_clock::now();
            r.cpuSeconds = threadSeconds() - cpu;
            r.index = first + i;
            r.seconds = std::chrono::duration<double>(end - start).count();
            r.found = s.found;
            r.slides = s.slides;
            r.shifts = s.shifts;
            r.bound = s.lowerBound;
            const auto last = rs::game::solver::replay(positions[i], s.moves);
            r.replays = s.found && last && last->solved();
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(work);
    for (std::thread& t : pool) t.join();
    return results;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

void histogram(const char* title, const std::vector<int>& values, int bin) {
    std::map<int, int> bins;
    for (const int v : values) ++bins[v / bin * bin];
    std::printf("\n| %s | positions |\n|---|---|\n", title);
    for (const auto& [lo, n] : bins) std::printf("| %d-%d | %d |\n", lo, lo + bin - 1, n);
}

template <class T>
double mean(const std::vector<T>& v) {
    double sum = 0;
    for (const T x : v) sum += static_cast<double>(x);
    return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
}

void report(const char* name, const std::vector<Result>& results) {
    if (results.empty()) return;
    int solved = 0;
    std::vector<double> times;
    std::vector<double> cpu;
    std::vector<int> slides;
    std::vector<int> excess;
    std::vector<int> bounds;
    std::vector<double> ratio;
    long shifts = 0;
    for (const Result& r : results) {
        times.push_back(r.seconds);
        cpu.push_back(r.cpuSeconds);
        if (!r.replays) continue;
        ++solved;
        slides.push_back(r.slides);
        excess.push_back(r.slides - r.bound);
        bounds.push_back(r.bound);
        shifts += r.shifts;
        if (r.bound > 0) ratio.push_back(static_cast<double>(r.slides) / r.bound);
    }
    std::printf("\n### %s\n\n", name);
    std::printf("- solved (replayed to a solved board): %d of %zu\n", solved, results.size());
    if (results.front().shortened) {
        std::vector<int> before;
        std::vector<double> beforeTimes;
        std::vector<double> beforeCpu;
        long beforeShifts = 0;
        int cut = 0;
        for (const Result& r : results) {
            before.push_back(r.slidesBefore);
            beforeShifts += r.shiftsBefore;
            beforeTimes.push_back(r.secondsBefore);
            beforeCpu.push_back(r.cpuSecondsBefore);
            cut += r.slides < r.slidesBefore ? 1 : 0;
        }
        std::printf(
            "- before the shortening pass: slides mean %.2f, shifts mean %.1f; time median %.3f s "
            "(processor %.3f s), slowest %.3f s; %d of %zu solutions shortened\n",
            mean(before), static_cast<double>(beforeShifts) / static_cast<double>(results.size()),
            percentile(beforeTimes, 0.5), percentile(beforeCpu, 0.5), percentile(beforeTimes, 1.0),
            cut, results.size());
        long searches = 0;
        long cutOff = 0;
        double states = 0;
        for (const Result& r : results) {
            searches += r.searches;
            cutOff += r.searchesCutOff;
            states += static_cast<double>(r.states);
        }
        if (searches > 0) {
            std::printf("- the pass: %.0f states a solve, %ld of %ld stretch searches cut off\n",
                        states / static_cast<double>(results.size()), cutOff, searches);
        }
        std::printf("- with it (the figures below):\n");
    }
    std::printf(
        "- time per solve: median %.3f s, 90th percentile %.3f s, slowest %.3f s, mean %.3f s\n",
        percentile(times, 0.5), percentile(times, 0.9), percentile(times, 1.0), mean(times));
    std::printf(
        "- processor time per solve: median %.3f s, 90th percentile %.3f s, slowest %.3f s, "
        "mean %.3f s\n",
        percentile(cpu, 0.5), percentile(cpu, 0.9), percentile(cpu, 1.0), mean(cpu));
    std::printf("- slides: mean %.2f, median %.0f, fewest %d, most %d; shifts: mean %.1f\n",
                mean(slides), percentile(std::vector<double>(slides.begin(), slides.end()), 0.5),
                slides.empty() ? 0 : *std::min_element(slides.begin(), slides.end()),
                slides.empty() ? 0 : *std::max_element(slides.begin(), slides.end()),
                solved == 0 ? 0.0 : static_cast<double>(shifts) / solved);
    std::printf(
        "- lower bound: mean %.2f; excess over it: mean %.2f slides (solution / bound: mean "
        "%.3f)\n",
        mean(bounds), mean(excess), mean(ratio));
    histogram("slides", slides, 10);
    histogram("slides over the bound", excess, 5);
    // The slowest positions, to look into.
    std::vector<std::size_t> order(results.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return results[a].seconds > results[b].seconds;
    });
    std::printf("\nSlowest:\n\n");
    for (std::size_t k = 0; k < std::min<std::size_t>(3, order.size()); ++k) {
        const Result& r = results[order[k]];
        std::printf("- #%zu: %.3f s (processor %.3f s), %d slides (bound %d)\n", r.index, r.seconds,
                    r.cpuSeconds, r.slides, r.bound);
    }
    std::fflush(stdout);
}

std::string_view option(int argc, char** argv, std::string_view name) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.size() > name.size() && arg.substr(0, name.size()) == name &&
            arg[name.size()] == '=') {
            return arg.substr(name.size() + 1);
        }
    }
    return {};
}

int intOption(int argc, char** argv, std::string_view name, int fallback) {
    const std::string_view value = option(argc, argv, name);
    return value.empty() ? fallback : std::atoi(std::string(value).c_str());
}

// "--shorten=STATES" (0: no pass), with the stretch settings beside it.
rs::game::solver::ShortenOptions shortenOption(int argc, char** argv) {
    rs::game::solver::ShortenOptions options;
    const std::string value(option(argc, argv, "--shorten"));
    if (!value.empty()) {
        options.states = static_cast<std::size_t>(std::max(0, std::atoi(value.c_str())));
    }
    options.window = intOption(argc, argv, "--window", options.window);
    options.searchStates = static_cast<std::size_t>(
        std::max(0, intOption(argc, argv, "--search", static_cast<int>(options.searchStates))));
    return options;
}

// "--tail=T" (0: none), with "--tail-states=S".
ExactTail tailOption(int argc, char** argv) {
    ExactTail tail;
    tail.slides = std::max(0, intOption(argc, argv, "--tail", tail.slides));
    tail.states = static_cast<std::size_t>(
        std::max(0, intOption(argc, argv, "--tail-states", static_cast<int>(tail.states))));
    return tail;
}

// "--budget=4096" (states per slide) or "--budget=10s" (seconds).
rs::game::solver::SolveOptions budgetOption(int argc, char** argv) {
    rs::game::solver::SolveOptions options;
    const std::string value(option(argc, argv, "--budget"));
    options.passes = intOption(argc, argv, "--passes", options.passes);
    if (value.empty()) return options;
    if (value.back() == 's') {
        options.seconds = std::atof(value.c_str());
    } else {
        options.beamWidth = std::max(1, std::atoi(value.c_str()));
    }
    return options;
}

// Appends in one write, so processes sharing a file never interleave their lines.
void writeCsv(const std::string& path, const std::vector<Result>& results) {
    if (path.empty()) return;
    std::string text;
    char line[160];
    for (const Result& r : results) {
        std::snprintf(line, sizeof line, "%s,%zu,%d,%d,%d,%d,%.6f,%.6f", r.set.c_str(), r.index,
                      r.replays ? 1 : 0, r.slides, r.shifts, r.bound, r.seconds, r.cpuSeconds);
        text += line;
        if (r.shortened) {
            std::snprintf(line, sizeof line, ",%d,%d,%.6f,%.6f", r.slidesBefore, r.shiftsBefore,
                          r.secondsBefore, r.cpuSecondsBefore);
            text += line;
        }
        text += '\n';
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        std::fprintf(stderr, "solver_bench: cannot write %s\n", path.c_str());
    }
    if (fd >= 0) ::close(fd);
}

std::vector<Position> dealPositions(std::size_t from, int count) {
    std::vector<Position> positions;
    const auto deals = rs::game::solver::firstDeals(static_cast<int>(from) + std::max(count, 0));
    for (std::size_t i = from; i < deals.size(); ++i)
        positions.push_back(Position::fromDeal(deals[i]));
    return positions;
}

// Random play from a shuffled board: from a few moves to thousands, so balls wait in the
// columns and off the board and the columns stand in every state. The whole sequence is
// drawn, so a range of it is the same positions whatever the range.
std::vector<Position> randomPositions(unsigned seed, std::size_t from, int count) {
    std::mt19937 random(seed);
    std::vector<Position> positions;
    for (std::size_t n = 0; n < from + static_cast<std::size_t>(std::max(count, 0)); ++n) {
        const int steps = std::uniform_int_distribution<int>(0, 3000)(random);
        const Position p = rs::game::solver::randomReachable(random, steps);
        if (n >= from) positions.push_back(p);
    }
    return positions;
}

int survey(int argc, char** argv) {
    const int deals = intOption(argc, argv, "--deals", 1000);
    const int count = intOption(argc, argv, "--random", 10000);
    const auto from = static_cast<std::size_t>(std::max(0, intOption(argc, argv, "--from", 0)));
    const int threads = std::max(1, intOption(argc, argv, "--threads", 1));
    const auto seed = static_cast<unsigned>(intOption(argc, argv, "--seed", 20261101));
    const std::string csv(option(argc, argv, "--csv"));
    rs::game::solver::SolveOptions options = budgetOption(argc, argv);
    options.shorten = shortenOption(argc, argv);
    const rs::game::solver::ShortenOptions* shorten = &options.shorten;
    if (shorten->states > 0) {
        std::printf("shortening pass: %zu states, stretches of %d slides, %zu states each\n",
                    shorten->states, shorten->window, shorten->searchStates);
    }
    const ExactTail tail = tailOption(argc, argv);
    if (tail.slides > 0) {
        std::printf("then the last %d slides exactly (%d states)\n", tail.slides,
                    static_cast<int>(tail.states));
    }
    if (options.seconds > 0) {
        std::printf("budget: %.1f s a solve\n", options.seconds);
    } else {
        std::printf("budget: %d states a slide\n", options.beamWidth);
    }

    std::vector<Position> positions = dealPositions(from, deals);
    std::vector<Result> results = solveAll(positions, from, options, threads, tail);
    for (Result& r : results) r.set = "deal";
    writeCsv(csv, results);
    report("The first deals of a fresh process", results);

    positions = randomPositions(seed, from, count);
    results = solveAll(positions, from, options, threads, tail);
    for (Result& r : results) r.set = "random";
    writeCsv(csv, results);
    report("Random reachable positions", results);
    return 0;
}

int summary(int argc, char** argv) {
    std::vector<Result> deals;
    std::vector<Result> random;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]).substr(0, 2) == "--") continue;
        std::FILE* in = std::fopen(argv[i], "r");
        if (in == nullptr) {
            std::fprintf(stderr, "solver_bench: cannot read %s\n", argv[i]);
            return 1;
        }
        char set[16] = {};
        char text[256];
        while (std::fgets(text, sizeof text, in) != nullptr) {
            Result r;
            int replays = 0;
            const int fields = std::sscanf(text, "%15[^,],%zu,%d,%d,%d,%d,%lf,%lf,%d,%d,%lf,%lf",
                                           set, &r.index, &replays, &r.slides, &r.shifts, &r.bound,
                                           &r.seconds, &r.cpuSeconds, &r.slidesBefore,
                                           &r.shiftsBefore, &r.secondsBefore, &r.cpuSecondsBefore);
            if (fields != 8 && fields != 12) break;
            r.shortened = fields == 12;
            r.set = set;
            r.found = r.replays = replays == 1;
            (r.set == "deal" ? deals : random).push_back(r);
        }
        std::fclose(in);
    }
    const auto byIndex = [](const Result& a, const Result& b) { return a.index < b.index; };
    std::sort(deals.begin(), deals.end(), byIndex);
    std::sort(random.begin(), random.end(), byIndex);
    report("The first deals of a fresh process", deals);
    report("Random reachable positions", random);
    return 0;
}

// --- solutions, move by move
// ----------------------------------------------------------------------

int solutions(int argc, char** argv) {
    const int deals = intOption(argc, argv, "--deals", 200);
    const int count = intOption(argc, argv, "--random", 1000);
    const auto from = static_cast<std::size_t>(std::max(0, intOption(argc, argv, "--from", 0)));
    const int threads = std::max(1, intOption(argc, argv, "--threads", 1));
    const auto seed = static_cast<unsigned>(intOption(argc, argv, "--seed", 20261101));
    const std::string out(option(argc, argv, "--out"));
    const rs::game::solver::SolveOptions options = budgetOption(argc, argv);
    if (options.seconds > 0) {
        std::fprintf(stderr, "solver_bench: a time budget's solutions depend on the machine\n");
        return 1;
    }
    std::vector<std::pair<std::string, Position>> positions;
    for (const Position& p : dealPositions(from, deals)) positions.emplace_back("deal", p);
    for (const Position& p : randomPositions(seed, from, count))
        positions.emplace_back("random", p);

    std::vector<std::string> lines(positions.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < positions.size(); i = next++) {
            const auto& [set, position] = positions[i];
            const Solution s = rs::game::solver::solve(position, options);
            const std::size_t index =
                from + (set == "deal" ? i : i - static_cast<std::size_t>(std::max(deals, 0)));
            std::string line = set + " " + std::to_string(index) + ": " +
                               (s.found ? "slides " + std::to_string(s.slides) + " shifts " +
                                              std::to_string(s.shifts)
                                        : std::string("none")) +
                               " bound " + std::to_string(s.lowerBound) + ":";
            for (const rs::game::solver::Move& m : s.moves) line += " " + m.text() + ",";
            if (!s.moves.empty()) line.pop_back();
            lines[i] = line + "\n";
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(work);
    for (std::thread& t : pool) t.join();

    std::FILE* file = out.empty() ? stdout : std::fopen(out.c_str(), "w");
    if (file == nullptr) {
        std::fprintf(stderr, "solver_bench: cannot write %s\n", out.c_str());
        return 1;
    }
    for (const std::string& line : lines) std::fputs(line.c_str(), file);
    if (file != stdout) std::fclose(file);
    return 0;
}

// --- gap to the optimum --------------------------------------------------------------------------

int slidesOf(const std::vector<rs::game::solver::Move>& moves, std::size_t from = 0) {
    int n = 0;
    for (std::size_t i = from; i < moves.size(); ++i) {
        n += moves[i].kind == rs::game::solver::Move::Kind::Slide ? 1 : 0;
    }
    return n;
}

struct Gap {
    int cases = 0;
    int proven = 0;
    int optimal = 0;
    long searchSlides = 0;
    long exactSlides = 0;
    long boundSlides = 0;
    int worst = 0;

    void add(const Position& p, int searched, std::size_t states) {
        ++cases;
        const Solution exact = rs::game::solver::solveExact(p, states);
        if (!exact.found) return;
        ++proven;
        optimal += searched == exact.slides ? 1 : 0;
        searchSlides += searched;
        exactSlides += exact.slides;
        boundSlides += exact.lowerBound;
        worst = std::max(worst, searched - exact.slides);
    }
    void print(const char* name) const {
        const double n = std::max(1, proven);
        std::printf("| %s | %d | %d | %d | %.2f | %.2f | %.2f | %d |\n", name, cases, proven,
                    optimal, static_cast<double>(searchSlides) / n,
                    static_cast<double>(exactSlides) / n, static_cast<double>(boundSlides) / n,
                    worst);
    }
};

int gap(int argc, char** argv) {
    using namespace rs::game::solver;
    const int scrambles = intOption(argc, argv, "--scrambles", 200);
    const int endgames = intOption(argc, argv, "--endgames", 50);
    const auto states = static_cast<std::size_t>(intOption(argc, argv, "--states", 3'000'000));
    const SolveOptions options = budgetOption(argc, argv);
    std::printf(
        "\n| positions | cases | optimum proven | search optimal | search slides | optimum | "
        "bound | worst gap |\n|---|---|---|---|---|---|---|---|\n");
    // Scrambles: k random slides (with the shifts they need) from a solved board.
    std::mt19937 random(7);
    const std::array<std::string_view, 7> solvedRows{".......", ".RRRRR.", ".GGGGG.", ".BBBBB.",
                                                     ".YYYYY.", ".PPPPP.", "......."};
    for (const int k : {4, 8, 12, 16}) {
        Gap g;
        for (int n = 0; n < scrambles / 4; ++n) {
            const Position p = scramble(*Position::fromText(solvedRows), random, k);
            g.add(p, solve(p, options).slides, states);
        }
        const std::string name = std::to_string(k) + " random slides from solved";
        g.print(name.c_str());
    }
    // Endgames: the position the search's own solution of a deal stands at, k slides from its end.
    const auto deals = firstDeals(endgames);
    std::vector<Solution> solutions;
    for (const auto& deal : deals) solutions.push_back(solve(Position::fromDeal(deal), options));
    for (const int k : {8, 12, 16, 20, 24, 28, 32, 36, 40}) {
        Gap g;
        for (std::size_t d = 0; d < deals.size(); ++d) {
            Position p = Position::fromDeal(deals[d]);
            const Solution& s = solutions[d];
            std::size_t at = 0;
            while (at < s.moves.size() && slidesOf(s.moves, at) > k) apply(p, s.moves[at++]);
            g.add(p, slidesOf(s.moves, at), states);
        }
        const std::string name = "the last " + std::to_string(k) + " slides of a deal's solution";
        g.print(name.c_str());
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--survey") return survey(argc, argv);
        if (arg == "--summary") return summary(argc, argv);
        if (arg == "--gap") return gap(argc, argv);
        if (arg == "--solutions") return solutions(argc, argv);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
