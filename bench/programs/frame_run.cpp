// Runs frames of one of the game's busy states headless, with nothing drawn, for instruction
// counts under callgrind. Only the frames are counted: start-up is left out, so the figure is
// the frame loop's own.
//
//   valgrind --tool=callgrind --collect-atstart=no bench/programs/frame_run puzzle 600

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/scenes.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

namespace {

using Kind = rs::bench::Scenario::Kind;

bool parseKind(const std::string& text, Kind& out) {
    for (Kind k : {Kind::Menu, Kind::Puzzle, Kind::Result}) {
        if (text == rs::bench::Scenario::name(k)) {
            out = k;
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    Kind kind = Kind::Puzzle;
    long frames = 600;
    if (argc < 2 || argc > 3 || !parseKind(argv[1], kind) ||
        (argc == 3 && (frames = std::strtol(argv[2], nullptr, 10)) <= 0)) {
        std::fprintf(stderr, "usage: frame_run menu|puzzle|result [FRAMES]\n");
        return 2;
    }
    rs::bench::Scenario scenario(kind, rs::Backends{});
    if (!scenario.ok()) {
        std::fprintf(stderr, "frame_run: the %s scenario did not start\n", argv[1]);
        return 1;
    }
    CALLGRIND_TOGGLE_COLLECT;
    for (long i = 0; i < frames; ++i) scenario.frame();
    CALLGRIND_TOGGLE_COLLECT;
    std::printf("%s: %ld frames\n", argv[1], frames);
    return 0;
}
