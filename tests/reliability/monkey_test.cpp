// The monkey: random play through every screen with the board's invariants checked after every
// frame. CI runs a short stream; the long runs are the same test with more frames (see
// docs/reliability.md):
//   ROWSHIFT_MONKEY_FRAMES=1000000 ROWSHIFT_MONKEY_SEED=7 ROWSHIFT_MONKEY_RUNS=4 monkey_tests
// Under valgrind add ROWSHIFT_MONKEY_NO_RESIDENT_CHECK=1.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/reliability/monkey.h"

namespace rs::reliability {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

std::int64_t fromEnvironment(const char* name, std::int64_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    return end != nullptr && *end == '\0' && value >= 0 ? value : fallback;
}

MonkeyOptions options(std::uint64_t seed, std::int64_t frames) {
    MonkeyOptions o;
    o.seed = seed;
    o.frames = frames;
    // The sanitizers' allocator keeps freed blocks in quarantine, and valgrind's is its own:
    // resident size says nothing there (LeakSanitizer and memcheck look for leaks instead).
    if (kSanitized || fromEnvironment("ROWSHIFT_MONKEY_NO_RESIDENT_CHECK", 0) != 0) {
        o.memoryBoundBytes = -1;
    }
    return o;
}

std::string reproduce(const char* test, std::uint64_t seed, std::int64_t frames) {
    return "reproduce: ROWSHIFT_MONKEY_SEED=" + std::to_string(seed) +
           " ROWSHIFT_MONKEY_FRAMES=" + std::to_string(frames) +
           " tests/reliability/monkey_tests --gtest_filter=Monkey." + test;
}

// The seeds ROWSHIFT_MONKEY_SEED, +1, ... (ROWSHIFT_MONKEY_RUNS of them), each for
// ROWSHIFT_MONKEY_FRAMES frames.
void runSeeds(const char* test, bool keyboard) {
    const std::int64_t frames =
        fromEnvironment("ROWSHIFT_MONKEY_FRAMES", kSanitized ? 50000 : 100000);
    const auto first = static_cast<std::uint64_t>(fromEnvironment("ROWSHIFT_MONKEY_SEED", 1));
    const std::int64_t runs = fromEnvironment("ROWSHIFT_MONKEY_RUNS", 1);
    for (std::int64_t run = 0; run < runs; ++run) {
        const std::uint64_t seed = first + static_cast<std::uint64_t>(run);
        MonkeyOptions o = options(seed, frames);
        o.keyboard = keyboard;
        const MonkeyResult result = runMonkey(o);
        std::printf("monkey seed %llu:\n%s\n", static_cast<unsigned long long>(seed),
                    describe(result.figures).c_str());
        ASSERT_TRUE(result.ok) << result.failure << "\n" << reproduce(test, seed, frames);
        // A monkey that stopped reaching a screen would check nothing there.
        if (frames >= 50000) {
            const MonkeyFigures& f = result.figures;
            EXPECT_GT(f.introsShown, 0);
            EXPECT_GT(f.introsClosed, 0);
            EXPECT_GT(f.gamesStarted, 1);
            EXPECT_GT(f.slides, 10);
            EXPECT_GT(f.shifts, 10);
            EXPECT_GT(f.solves, 0);
            EXPECT_GT(f.transitions, 2);
            EXPECT_GT(f.backgrounds, 0);
            EXPECT_GT(f.scaleViews, 0);
            EXPECT_GE(f.maxFingersDown, 3);
            if (keyboard) {
                EXPECT_GT(f.keySlides, 10);
                EXPECT_GT(f.keyShifts, 10);
            } else {
                EXPECT_EQ(f.presses, 0);
            }
        }
    }
}

TEST(Monkey, RandomPlayKeepsTheBoardWhole) {
    runSeeds("RandomPlayKeepsTheBoardWhole", false);
}

// The same with keys of keyboard play among the touches: its virtual finger is one more finger.
TEST(Monkey, KeyboardPlayKeepsTheBoardWhole) {
    runSeeds("KeyboardPlayKeepsTheBoardWhole", true);
}

// Seeds that once broke the board, each run past the frame where it broke. All five were a
// second finger's flick lifted in the frame after a column shift, before the shifted ball had
// taken its first step, judged on the first finger's slot where that ball still stood.
struct BrokenSeed {
    std::uint64_t seed;
    std::int64_t frames;
    const char* broke;  // what the check said then, and at which frame
};

class MonkeySeed : public ::testing::TestWithParam<BrokenSeed> {};

TEST_P(MonkeySeed, KeepsTheBoardWholePastWhereItOnceBroke) {
    const BrokenSeed& c = GetParam();
    const MonkeyResult result = runMonkey(options(c.seed, c.frames));
    ASSERT_TRUE(result.ok) << result.failure << "\n(once: " << c.broke << ")\n"
                           << reproduce("RandomPlayKeepsTheBoardWhole", c.seed, c.frames);
    EXPECT_GT(result.figures.shifts, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, MonkeySeed,
    ::testing::Values(
        BrokenSeed{31, 120000, "frame 115272: slot 21 is flagged full with no ball on it"},
        BrokenSeed{23, 195000, "frame 190818: slot 14 is flagged full with no ball on it"},
        BrokenSeed{24, 210000, "frame 204059: slot 21 is flagged empty under ball 12"},
        BrokenSeed{1, 300000, "frame 298519: slot 28 is flagged empty under ball 2"},
        BrokenSeed{12, 545000, "frame 539321: slot 21 is flagged full with no ball on it"}),
    [](const auto& c) { return "Seed" + std::to_string(c.param.seed); });

// A failure is only useful if its seed brings it back.
TEST(Monkey, TheSameSeedPlaysTheSameGame) {
    const MonkeyResult a = runMonkey(options(99, 6000));
    const MonkeyResult b = runMonkey(options(99, 6000));
    ASSERT_TRUE(a.ok) << a.failure;
    ASSERT_TRUE(b.ok) << b.failure;
    EXPECT_EQ(a.figures.touchEvents, b.figures.touchEvents);
    EXPECT_EQ(a.figures.slides, b.figures.slides);
    EXPECT_EQ(a.figures.shifts, b.figures.shifts);
    EXPECT_EQ(a.figures.transitions, b.figures.transitions);
    EXPECT_EQ(a.figures.solves, b.figures.solves);
    EXPECT_GT(a.figures.touchEvents, 100);
    const MonkeyResult c = runMonkey(options(100, 6000));
    EXPECT_NE(a.figures.touchEvents, c.figures.touchEvents);
}

}  // namespace
}  // namespace rs::reliability
