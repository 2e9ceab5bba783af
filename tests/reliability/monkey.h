#pragma once

#include <cstdint>
#include <string>

namespace rs::reliability {

/// A seeded stream of random input driving the real game (menu, introduction, puzzle, result
/// panel, transitions) in a headless director, with the board's invariants checked after every
/// frame. The same seed gives the same run.
struct MonkeyOptions {
    std::uint64_t seed = 1;
    std::int64_t frames = 100000;
    /// Resident memory at the end may exceed that after the warm-up by at most this; negative:
    /// not checked (sanitizer allocators keep freed memory in quarantine).
    std::int64_t memoryBoundBytes = 1 << 20;
    /// Keys of keyboard play among the input (a virtual finger beside the real ones). Off, a
    /// seed plays exactly the game it played before keyboard play existed.
    bool keyboard = false;
};

struct MonkeyFigures {
    std::int64_t frames = 0;    // frames stepped (those in the background do nothing)
    std::int64_t animated = 0;  // frames stepped while the loop ran
    std::int64_t processes = 0;
    std::int64_t menus = 0;  // menu screens that ran
    std::int64_t introsShown = 0;
    std::int64_t introsClosed = 0;
    std::int64_t games = 0;  // puzzle screens that ran
    std::int64_t gamesStarted = 0;
    std::int64_t slides = 0;
    std::int64_t shifts = 0;
    std::int64_t arranged = 0;  // nearly solved boards placed
    std::int64_t solves = 0;    // result panels shown
    std::int64_t transitions = 0;
    std::int64_t touchEvents = 0;
    std::int64_t maxFingersDown = 0;
    std::int64_t keys = 0;
    std::int64_t presses = 0;    // keys of keyboard play
    std::int64_t keySlides = 0;  // the slides and shifts they made, by what was said
    std::int64_t keyShifts = 0;
    std::int64_t backgrounds = 0;
    std::int64_t scaleViews = 0;
    std::int64_t residentAfterWarmUp = 0;  // bytes
    std::int64_t residentAtEnd = 0;
    std::int64_t heapAfterWarmUp = 0;  // bytes handed out by malloc
    std::int64_t heapAtEnd = 0;
};

struct MonkeyResult {
    bool ok = true;
    /// What broke: the check, the seed, the frame and the last events before it.
    std::string failure;
    MonkeyFigures figures;
};

MonkeyResult runMonkey(const MonkeyOptions& options);

/// The figures as one readable block.
std::string describe(const MonkeyFigures& figures);

}  // namespace rs::reliability
