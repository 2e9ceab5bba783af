// Solver timings. Without arguments it runs the Google Benchmark cases; with --survey it solves
// the first deals of a fresh process and random reachable positions, one solve per position,
// and prints the figures: solved counts, time per solve, solution lengths and their excess
// over the lower bound.
//
//   solver_bench --survey [--deals=1000] [--random=10000] [--threads=N] [--seed=S]
//
// Positions are shared out among N threads; each solve is timed on its own thread, so with
// other solves running beside it a time is, if anything, longer than alone.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "game/solver/position.h"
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
    bool found = false;
    bool replays = false;
    int slides = 0;
    int shifts = 0;
    int bound = 0;
    double seconds = 0;
};

std::vector<Result> solveAll(const std::vector<Position>& positions, int threads) {
    std::vector<Result> results(positions.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < positions.size(); i = next++) {
            const auto start = std::chrono::steady_clock::now();
            const Solution s = rs::game::solver::solve(positions[i]);
            const auto end = std::chrono::steady_clock::now();
            Result& r = results[i];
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

void report(const char* name, const std::vector<Position>& positions, int threads) {
    if (positions.empty()) return;
    const auto wall = std::chrono::steady_clock::now();
    const std::vector<Result> results = solveAll(positions, threads);
    const double total =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    int solved = 0;
    std::vector<double> times;
    std::vector<int> slides;
    std::vector<int> excess;
    std::vector<double> ratio;
    long shifts = 0;
    for (const Result& r : results) {
        times.push_back(r.seconds);
        if (!r.replays) continue;
        ++solved;
        slides.push_back(r.slides);
        excess.push_back(r.slides - r.bound);
        shifts += r.shifts;
        if (r.bound > 0) ratio.push_back(static_cast<double>(r.slides) / r.bound);
    }
    const auto mean = [](const auto& v) {
        double sum = 0;
        for (const auto x : v) sum += x;
        return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
    };
    std::printf("\n### %s\n\n", name);
    std::printf("- solved (replayed to a solved board): %d of %zu\n", solved, positions.size());
    std::printf(
        "- time per solve: median %.3f s, 90th percentile %.3f s, slowest %.3f s "
        "(%d threads, %.0f s in all)\n",
        percentile(times, 0.5), percentile(times, 0.9), percentile(times, 1.0), threads, total);
    std::printf("- slides: mean %.1f, median %.0f, fewest %d, most %d; shifts: mean %.1f\n",
                mean(slides), percentile(std::vector<double>(slides.begin(), slides.end()), 0.5),
                slides.empty() ? 0 : *std::min_element(slides.begin(), slides.end()),
                slides.empty() ? 0 : *std::max_element(slides.begin(), slides.end()),
                solved == 0 ? 0.0 : static_cast<double>(shifts) / solved);
    std::printf("- excess over the lower bound: mean %.1f slides (solution / bound: mean %.2f)\n",
                mean(excess), mean(ratio));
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
        std::printf("- #%zu: %.3f s, %d slides (bound %d)\n", order[k], r.seconds, r.slides,
                    r.bound);
    }
    std::fflush(stdout);
}

int intOption(int argc, char** argv, std::string_view name, int fallback) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.substr(0, name.size()) == name && arg.size() > name.size() &&
            arg[name.size()] == '=') {
            return std::atoi(argv[i] + name.size() + 1);
        }
    }
    return fallback;
}

int survey(int argc, char** argv) {
    const int deals = intOption(argc, argv, "--deals", 1000);
    const int count = intOption(argc, argv, "--random", 10000);
    const int hardware = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int threads = std::max(1, intOption(argc, argv, "--threads", std::max(1, hardware / 2)));
    const auto seed = static_cast<unsigned>(intOption(argc, argv, "--seed", 20261101));

    std::vector<Position> positions;
    for (const auto& deal : rs::game::solver::firstDeals(deals)) {
        positions.push_back(Position::fromDeal(deal));
    }
    report("The first deals of a fresh process", positions, threads);

    // Random play from a shuffled board: from a few moves to thousands, so balls wait in the
    // columns and off the board and the columns stand in every state.
    std::mt19937 random(seed);
    positions.clear();
    for (int n = 0; n < count; ++n) {
        const int steps = std::uniform_int_distribution<int>(0, 3000)(random);
        positions.push_back(rs::game::solver::randomReachable(random, steps));
    }
    report("Random reachable positions", positions, threads);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--survey") return survey(argc, argv);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
