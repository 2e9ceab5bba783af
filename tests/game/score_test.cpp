/*
 * Plays short games and checks the counters beside the board: moves, the best value with its
 * storage, the clock, and the time of the check pass. Where a game needs a history, the settings
 * and the globals LEVEL_HSCORE and LOOP_HS are set before open(). toggleMove() then supplies as
 * many moves as a test wants by sending one ball back and forth, and flushCount() tells how often
 * the best was written.
 */
#include <string>
#include <vector>

#include "engine/director.h"
#include "game/app/globals.h"
#include "tests/game/puzzle_fixture.h"

namespace rs::game::testing {
namespace {

using rules::Swipe;

class ScoreTest : public PuzzleTest {
protected:
    /// One real move: the ball of row 1, column 1 goes out to its parking slot or back.
    void toggleMove() {
        // The direction is read from the board, so calls alternate. The wait after the swipe
        // matters for that: ballAt() does not find a moving ball, and one still sliding back would
        // look as if it were out.
        const bool out = ballAt(1) != 0;
        swipeSlot(out ? 1 : 0, out ? Swipe::Left : Swipe::Right);
        h().frames(kSlideFrames);
    }
    int storedBest() {
        const auto& flushed = h().settings().flushed();
        const auto it = flushed.find("LEVEL_HSCORE_KEY");
        return it == flushed.end() ? -1 : it->second;
    }
};

TEST_F(ScoreTest, FirstLaunchTheFirstMoveMakesTheBestOneAndStoresIt) {
    open();
    startGame();
    EXPECT_EQ(s().Best_Label->text(), "0");
    toggleMove();
    EXPECT_EQ(s().Move_Label->text(), "1");
    EXPECT_EQ(s().Best_Label->text(), "1");
    EXPECT_EQ(LEVEL_HSCORE, 1);
    EXPECT_EQ(storedBest(), 1);
    EXPECT_FALSE(h().settings().dirty()) << "every write is flushed at once";
}

TEST_F(ScoreTest, WithAStoredBestOfFortyTheBestClimbsFromTheFortyFirstMove) {
    rs::testing::HarnessOptions options;
    options.settings = {{"LEVEL_HSCORE_KEY", 40}};
    LEVEL_HSCORE = 40;
    open(options);
    startGame();
    // Move 40 equals the best and still writes nothing; moves 41 and 42 each raise it by one with
    // a flush of their own.
    for (int move = 1; move <= 40; ++move) {
        toggleMove();
        ASSERT_EQ(s().Best_Label->text(), "40") << "move " << move;
    }
    EXPECT_EQ(h().settings().flushCount(), 0);
    toggleMove();
    EXPECT_EQ(s().Move_Label->text(), "41");
    EXPECT_EQ(s().Best_Label->text(), "41");
    EXPECT_EQ(storedBest(), 41);
    toggleMove();
    EXPECT_EQ(s().Best_Label->text(), "42");
    EXPECT_EQ(h().settings().flushCount(), 2);
}

TEST_F(ScoreTest, OnceAPuzzleWasSolvedTheBestNeverChangesDuringAGame) {
    rs::testing::HarnessOptions options;
    options.settings = {{"LEVEL_HSCORE_KEY", 2}, {"LOOP_HS_KEY", 1}};
    LEVEL_HSCORE = 2;
    LOOP_HS = 1;
    open(options);
    startGame();
    // Five moves pass the best of 2, yet with LOOP_HS at 1 nothing is raised or flushed.
    for (int move = 1; move <= 5; ++move) toggleMove();
    EXPECT_EQ(s().Move_Label->text(), "5");
    EXPECT_EQ(s().Best_Label->text(), "2");
    EXPECT_EQ(LEVEL_HSCORE, 2);
    EXPECT_EQ(h().settings().flushCount(), 0);
}

TEST_F(ScoreTest, SoundOffPlaysNothingButCountsAndRaisesTheBest) {
    open();
    startGame();
    MUSIC = 0;
    toggleMove();
    toggleMove();
    EXPECT_TRUE(h().audio().effects().empty());
    EXPECT_EQ(s().Move_Label->text(), "2");
    EXPECT_EQ(s().Best_Label->text(), "2");
    EXPECT_EQ(storedBest(), 2);

    MUSIC = 1;
    toggleMove();
    // The two silent moves left no entry, so a single entry means that just the third move was
    // heard.
    ASSERT_EQ(h().audio().effects().size(), 1u);
    const auto& effect = h().audio().effects().front();
    EXPECT_EQ(effect.file, "Pimple Burst.mp3");
    EXPECT_FALSE(effect.loop);
    EXPECT_EQ(effect.pitch, 1.0f);
    EXPECT_EQ(effect.pan, 0.0f);
    EXPECT_EQ(effect.gain, 1.0f);
}

TEST_F(ScoreTest, TheMoveDisplayHasNoLeadingZeros) {
    open();
    startGame();
    s().Move_Count = 122;  // a long game so far
    toggleMove();
    EXPECT_EQ(s().Move_Label->text(), "123");
}

TEST_F(ScoreTest, TheTimerTicksOnceASecondAndWrapsTheMinutesAtAnHour) {
    open();
    startGame();
    struct Tick {
        int tick;
        const char* text;
    };
    // The tap's own frame counts: the first tick comes 60 frames, one second, after it.
    h().frames(58);
    EXPECT_EQ(s().Elapsed_Seconds, 0);
    h().frames(1);
    EXPECT_EQ(s().Time_Label->text(), "00:01");
    int at = 1;
    for (const Tick t : {Tick{59, "00:59"}, Tick{60, "01:00"}, Tick{61, "01:01"},
                         Tick{3599, "59:59"}, Tick{3600, "00:00"}, Tick{3661, "01:01"}}) {
        // Advances by the difference: from 1 to 59 that is 58 s. At 3661 s, 61 minutes and 1
        // second, the minutes wrap to 1 while Elapsed_Seconds goes on counting.
        h().seconds(static_cast<float>(t.tick - at));
        at = t.tick;
        EXPECT_EQ(s().Elapsed_Seconds, t.tick);
        EXPECT_EQ(s().Time_Label->text(), t.text) << t.tick;
    }
    EXPECT_EQ(s().Seconds_Part, 1);
    EXPECT_EQ(s().Minutes_Part, 1);
}

TEST_F(ScoreTest, TwoCloseMovesAreFollowedByOneCheckPassAfterTheLaterOne) {
    open();
    // Red fills row 1 at rest: every check pass writes "Compare 1".
    layout({".RRRRR.", "G.GGGG.", ".BBBBB.", ".YYYYY.", ".PPPPP."});
    startGame();
    // The green ball parked in slot 7 keeps row 2 unfinished, so no solve interrupts the timing.
    swipeSlot(12, Swipe::Right);  // frame 0
    h().frames(kSlideFrames - 1);
    swipeSlot(11, Swipe::Right);  // frame 6
    EXPECT_EQ(s().Move_Count, 2);
    h().frames(kPassFrames - 1);  // frame 17
    // The first swipe's own pass was due in frame 12, already gone by here; a count of 0 shows
    // that the second swipe moved it to 6 + 12 = 18.
    EXPECT_EQ(h().log().count("Compare 1"), 0) << "the first pass was put off";
    h().frames(1);  // frame 18: 0.2 s after the later move
    EXPECT_EQ(h().log().count("Compare 1"), 1);
    h().frames(60);
    EXPECT_EQ(h().log().count("Compare 1"), 1);
}

}  // namespace
}  // namespace rs::game::testing
