// One frame of game logic (actions, per-frame updates, timers, input), with nothing drawn, and
// the same frames with the scene walked into a renderer that drops what it is handed.

#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/scenes.h"
#include "engine/log.h"

namespace rs::bench {
namespace {

using Kind = Scenario::Kind;

/// Checks the scenario really does what it claims while it was measured.
bool stillBusy(const Scenario& s, benchmark::State& state, int movesBefore) {
    if (s.kind() == Kind::Puzzle && s.framesRun() >= Scenario::kSwipeEvery * 2 &&
        s.screen()->Move_Count <= movesBefore) {
        state.SkipWithError("the swipes moved no ball");
        return false;
    }
    return true;
}

void logicFrame(benchmark::State& state, Kind kind) {
    Scenario s(kind, Backends{});  // no renderer: step() draws nothing
    if (!s.ok()) {
        state.SkipWithError("the scenario did not start");
        return;
    }
    const int moves = s.screen() != nullptr ? s.screen()->Move_Count : 0;
    for (auto _ : state) s.frame();
    stillBusy(s, state, moves);
}

/// The worst frame of the puzzle's cycle: a swipe's frame (touch dispatch, the slide, the move
/// counter and the best value). Only that frame is timed.
void swipeFrame(benchmark::State& state) {
    Scenario s(Kind::Puzzle, Backends{});
    if (!s.ok()) {
        state.SkipWithError("the scenario did not start");
        return;
    }
    const int moves = s.screen()->Move_Count;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        s.frame();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        for (int i = 1; i < Scenario::kSwipeEvery; ++i) s.frame();
    }
    if (s.screen()->Move_Count <= moves) state.SkipWithError("the swipes moved no ball");
}

/// Takes the items and drops them: what is left is the engine's own walk of the scene.
class DiscardRenderer : public Renderer {
public:
    void beginFrame(Size /*surface*/, const Affine& /*designToSurface*/) override {}
    void draw(const DrawItem& item) override { benchmark::DoNotOptimize(&item); }
    void endFrame() override {}
};

void walkFrame(benchmark::State& state, Kind kind) {
    Backends backends;
    backends.renderer = std::make_unique<DiscardRenderer>();
    Scenario s(kind, std::move(backends));
    if (!s.ok()) {
        state.SkipWithError("the scenario did not start");
        return;
    }
    const int moves = s.screen() != nullptr ? s.screen()->Move_Count : 0;
    for (auto _ : state) s.frame();
    stillBusy(s, state, moves);
}

BENCHMARK_CAPTURE(logicFrame, menu, Kind::Menu);
BENCHMARK_CAPTURE(logicFrame, puzzle, Kind::Puzzle);
BENCHMARK_CAPTURE(logicFrame, result, Kind::Result);
BENCHMARK(swipeFrame)->UseManualTime();
BENCHMARK_CAPTURE(walkFrame, menu, Kind::Menu);
BENCHMARK_CAPTURE(walkFrame, puzzle, Kind::Puzzle);
BENCHMARK_CAPTURE(walkFrame, result, Kind::Result);

}  // namespace
}  // namespace rs::bench
