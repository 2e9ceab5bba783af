// Times the game's frames with nothing drawn but the scene still walked (a renderer that keeps
// the items and draws none), in the three busy states of the benchmarks. Built twice from this
// one source, natively (bench/programs) and as WebAssembly run under node (web/tests.cmake), so
// the two figures are the same C++ doing the same work.
//
//   frame_time [FRAMES]      prints one line per state: mean microseconds a frame

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/scenes.h"

int main(int argc, char** argv) {
    const long frames = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 3000;
    if (frames <= 0) {
        std::fprintf(stderr, "usage: frame_time [FRAMES]\n");
        return 2;
    }
    using Kind = rs::bench::Scenario::Kind;
    for (Kind kind : {Kind::Menu, Kind::Puzzle, Kind::Result}) {
        rs::Backends backends;
        backends.renderer = std::make_unique<rs::NullRenderer>();
        rs::bench::Scenario scenario(kind, std::move(backends));
        if (!scenario.ok()) {
            std::fprintf(stderr, "frame_time: the %s state did not start\n",
                         rs::bench::Scenario::name(kind));
            return 1;
        }
        // Warm up, then the best of five runs (the machine is shared).
        for (long i = 0; i < frames / 10; ++i) scenario.frame();
        double best = 1e30;
        for (int run = 0; run < 5; ++run) {
            const auto t0 = std::chrono::steady_clock::now();
            for (long i = 0; i < frames; ++i) scenario.frame();
            const auto t1 = std::chrono::steady_clock::now();
            const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
            if (us < best) best = us;
        }
        std::printf("%s: %.2f us a frame (%ld frames, best of 5)\n",
                    rs::bench::Scenario::name(kind), best / static_cast<double>(frames), frames);
    }
    return 0;
}
