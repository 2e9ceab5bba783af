/*
 * Follows a game from its solving swipe to the moment the screen is left. solve() stops at
 * Game_State 110, when the check pass has found the board solved; sixty frames later the panel is
 * up in state 1000, where solveToPanel() stops. From these points the tests look at the settling
 * of LEVEL_HSCORE and LOOP_HS, the panel, and the ways out by its items or the back key. Sounds,
 * advertisement calls and flushes are logged, so tests empty the logs or note a count before the
 * step they examine.
 */
#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/director.h"
#include "game/app/globals.h"
#include "game/host/ad_call_jni.h"
#include "game/menu/hello_world.h"
#include "game/puzzle/deal.h"
#include "tests/game/puzzle_fixture.h"

namespace rs::game::testing {
namespace {

using rules::Swipe;

class ResultTest : public PuzzleTest {
protected:
    // The call log is static and outlives a test, so calls left by an earlier one are dropped
    // here.
    ResultTest() { AdCall_Jni::takeCalls(); }
    /// Solves the nearly solved board with its last swipe as move `moves`; returns when the
    /// board has just been found solved.
    void solve(int moves = 1) {
        ASSERT_NO_FATAL_FAILURE(nearlySolved());
        ASSERT_NO_FATAL_FAILURE(startGame());
        // The swipe below adds the last one: for 5 moves the count starts at 4. The skipped moves
        // are not played, so they raise no best value and flush nothing.
        s().Move_Count = moves - 1;  // the moves of the game so far
        swipeSlot(0, Swipe::Right);
        h().frames(kPassFrames);
        ASSERT_EQ(s().Game_State, 110);
    }
    /// Solves and waits for the panel.
    void solveToPanel(int moves = 1) {
        ASSERT_NO_FATAL_FAILURE(solve(moves));
        h().frames(60);
        ASSERT_EQ(s().Game_State, 1000);
    }
    // Gives -1 for a key that was never flushed, which keeps it apart from a stored 0.
    int flushed(const char* key) {
        const auto& values = h().settings().flushed();
        const auto it = values.find(key);
        return it == values.end() ? -1 : it->second;
    }
    void waitForTransition() {
        // The scene change is still pending after the tap; without this frame inTransition() could
        // be false and the loop would end at once.
        h().frames(1);
        // The limit of 120 frames lets a stuck fade end in a failed check of the caller instead of
        // a hang.
        for (int i = 0; i < 120 && h().director().inTransition(); ++i) h().frames(1);
    }
};

// One game for GameOverBestTest: the state before it, the move count it is solved with and what
// must be stored afterwards. A loopHs or storedBest of 0 leaves the key out of the settings, as on
// a first launch.
struct BestCase {
    const char* name;
    int loopHs;
    int storedBest;
    int moves;
    int best;
    int flushes;  // during the whole game, moves and panel
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in messages instead
// of the raw bytes.
void PrintTo(const BestCase& c, std::ostream* os) {
    *os << c.name;
}

class GameOverBestTest : public ResultTest, public ::testing::WithParamInterface<BestCase> {};

TEST_P(GameOverBestTest, SettlesTheBestValueAndRecordsTheSolve) {
    const BestCase& c = GetParam();
    rs::testing::HarnessOptions options;
    if (c.storedBest != 0) options.settings["LEVEL_HSCORE_KEY"] = c.storedBest;
    if (c.loopHs != 0) options.settings["LOOP_HS_KEY"] = c.loopHs;
    // The globals get the same values as the settings, before open(), so that the screen starts
    // with both in agreement.
    LEVEL_HSCORE = c.storedBest;
    LOOP_HS = c.loopHs;
    ASSERT_NO_FATAL_FAILURE(open(options));
    ASSERT_NO_FATAL_FAILURE(solveToPanel(c.moves));
    EXPECT_EQ(LOOP_HS, 1);
    EXPECT_EQ(flushed("LOOP_HS_KEY"), 1);
    EXPECT_EQ(LEVEL_HSCORE, c.best);
    EXPECT_EQ(flushed("LEVEL_HSCORE_KEY"), c.best == 0 ? -1 : c.best);
    EXPECT_EQ(s().Best_Label->text(), std::to_string(c.best));
    EXPECT_EQ(s().Move_Label->text(), std::to_string(c.moves));
    EXPECT_EQ(h().settings().flushCount(), c.flushes);
    EXPECT_FALSE(h().settings().dirty());
}

// While loopHs is 0, a move count above the best raises it with a flush of its own: 12 against 3
// makes two flushes with the solve. With loopHs 1 the best changes at the solve alone: 14 moves
// leave 10, 6 moves lower it to 6. One flush is expected there even when the best stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameOverBestTest,
    ::testing::Values(
        // The move raised the best to 1 (one flush), the solve records LOOP_HS (another).
        BestCase{"FirstSolveOnFirstLaunch", 0, 0, 1, 1, 2},
        // Abandoned games left a best of 40: the solve lowers it to its own count, in the same
        // flush that records LOOP_HS.
        BestCase{"FirstSolveBelowTheAbandonedBest", 0, 40, 5, 5, 1},
        BestCase{"FirstSolveThatRaisedTheBest", 0, 3, 12, 12, 2},
        BestCase{"LaterSolveWithMoreMoves", 1, 10, 14, 10, 1},
        BestCase{"LaterSolveWithFewerMoves", 1, 10, 6, 6, 1},
        BestCase{"LaterSolveWithEqualMoves", 1, 10, 10, 10, 1}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(ResultTest, GameOverStopsTheClockAsksForTheAdAndPlaysTheCompletionOnce) {
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(solve());
    const int ticks = s().Elapsed_Seconds;
    // Drops the sound of the solving swipe, so that the list below holds the completion alone.
    newEffects();
    h().frames(60);
    EXPECT_FALSE(s().isScheduled("Timer"));
    EXPECT_EQ(AdCall_Jni::takeCalls(), std::vector<std::string>{"showFullScreenAd"});
    EXPECT_EQ(newEffects(), std::vector<std::string>{"level Complete.mp3"});
    const int atPanel = s().Elapsed_Seconds;
    EXPECT_LE(atPanel, ticks + 1) << "the clock runs on for the last second only";
    h().seconds(5);
    EXPECT_EQ(s().Elapsed_Seconds, atPanel);
    EXPECT_TRUE(AdCall_Jni::takeCalls().empty());
    EXPECT_TRUE(newEffects().empty());
}

TEST_F(ResultTest, ThePanelStandsOverTheBoardInItsOrder) {
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(solveToPanel(7));
    // The x places of labels and items are multiplied by Scale_X and y is not; the centred
    // pictures keep the plain point.
    const float sx = s().Scale_X;
    const rs::Vec2 centre{288, 512};
    EXPECT_EQ(s().Result_Bg->picture(), "GameOver_Bg.png");
    EXPECT_EQ(s().Result_Bg->position(), centre);
    EXPECT_EQ(s().Result_Bg->scaleX(), sx);
    EXPECT_EQ(s().Result_Bg->localZOrder(), 50);
    EXPECT_EQ(s().Result_Circle->picture(), "Circle.png");
    EXPECT_EQ(s().Result_Circle->position(), centre);
    EXPECT_EQ(s().Result_Circle->scaleX(), 1.0f);
    EXPECT_EQ(s().Result_Circle->localZOrder(), 51);
    EXPECT_EQ(s().Result_Frame->picture(), "GameOver_Frame.png");
    EXPECT_EQ(s().Result_Frame->position(), centre);
    EXPECT_EQ(s().Result_Frame->scaleX(), sx);
    EXPECT_EQ(s().Result_Frame->localZOrder(), 51);

    const rs::Color3 black{0, 0, 0};
    struct LabelPlace {
        const rs::Label* label;
        float x;
        float y;
        const char* text;
    };
    // Both values read 7: with nothing stored before, the best settles at the count of this solve.
    for (const LabelPlace& l :
         {LabelPlace{s().Move_Caption, 284, 570, "MOVE"},
          LabelPlace{s().Best_Caption, 484, 570, "BEST"}, LabelPlace{s().Move_Label, 284, 500, "7"},
          LabelPlace{s().Best_Label, 484, 500, "7"}}) {
        EXPECT_EQ(l.label->position(), (rs::Vec2{sx * l.x, l.y})) << l.text;
        EXPECT_EQ(l.label->color(), black) << l.text;
        EXPECT_EQ(l.label->localZOrder(), 51) << l.text;
        EXPECT_EQ(l.label->text(), l.text);
        EXPECT_EQ(l.label->scaleX(), sx) << "the labels keep their scale";
        EXPECT_EQ(l.label->parent(), &s());
    }
    EXPECT_EQ(s().Result_Home_Item->picture(), "GameOver_Home.png");
    EXPECT_EQ(s().Result_Home_Item->position(), (rs::Vec2{sx * 284, 350}));
    EXPECT_EQ(s().Result_Home_Item->scaleX(), 1.0f);
    EXPECT_EQ(s().Result_Play_Item->picture(), "GameOver_Play.png");
    EXPECT_EQ(s().Result_Play_Item->position(), (rs::Vec2{sx * 484, 350}));
    EXPECT_EQ(s().Result_Menu->position(), (rs::Vec2{0, 0}));
    EXPECT_EQ(s().Result_Menu->localZOrder(), 51);
    EXPECT_EQ(s().Result_Home_Item->parent(), s().Result_Menu);
    EXPECT_EQ(s().Result_Menu->children(),
              (std::vector<rs::Node*>{s().Result_Home_Item, s().Result_Play_Item}));

    h().frames(1);
    const auto& items = h().renderer().lastFrame();
    std::vector<const rs::Node*> drawn;
    for (const auto& item : items) drawn.push_back(item.node);
    // Place of a node in the draw order; a node that was not drawn fails here and yields the size
    // of the list.
    const auto at = [&](const rs::Node* n) {
        const auto it = std::find(drawn.begin(), drawn.end(), n);
        EXPECT_NE(it, drawn.end());
        return it - drawn.begin();
    };
    const std::vector<const rs::Node*> panel{
        s().Result_Bg,    s().Result_Circle,    s().Result_Frame,
        s().Move_Caption, s().Best_Caption,     s().Move_Label,
        s().Best_Label,   s().Result_Home_Item, s().Result_Play_Item};
    // The circle, frame, labels and menu share z-order 51, so this order is not given by
    // localZOrder alone. Comparing neighbours settles the whole chain.
    for (std::size_t i = 1; i < panel.size(); ++i) EXPECT_LT(at(panel[i - 1]), at(panel[i])) << i;
    // The whole board, its buttons and the overlay lie under the panel's background.
    const auto background = at(s().Result_Bg);
    for (std::size_t i = 0; i < static_cast<std::size_t>(background); ++i) {
        EXPECT_EQ(std::find(panel.begin(), panel.end(), drawn[i]), panel.end());
    }
    const std::vector<const rs::Node*> board{s().Time_Label, s().Time_Frame, s().Tap_To_Play,
                                             s().Home_Btn,   s().Replay_Btn, s().Ball[1]};
    for (const rs::Node* n : board) {
        EXPECT_LT(at(n), background);
    }
    EXPECT_EQ(drawn.back(), s().Result_Play_Item);
}

TEST_F(ResultTest, TheCircleTurnsAFullRoundEveryFiveSecondsForEver) {
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(solveToPanel());
    h().frames(1);
    // The turn is measured from an angle read here instead of an assumed 0. 360 degrees in 5
    // seconds are 72 a second, so 1.25 s add 90; after 21.25 s it is 1530, four rounds and 90
    // again.
    const float start = s().Result_Circle->rotation();
    h().seconds(1.25f);
    EXPECT_NEAR(s().Result_Circle->rotation() - start, 90.0f, 0.01f);
    h().seconds(20.0f);
    EXPECT_NEAR(std::fmod(s().Result_Circle->rotation() - start, 360.0f), 90.0f, 0.05f);
    EXPECT_NE(s().Result_Circle->actionByTag(Play_Screen::kCircleTurnTag), nullptr);
}

TEST_F(ResultTest, TheBoardIgnoresTouchesOnceSolved) {
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(solve());
    // This move would be possible on a live board: slot 8 holds a green ball and slot 7 is free.
    // It is tried once in state 110 and once under the panel.
    swipeSlot(8, Swipe::Left);
    EXPECT_EQ(s().Touched_Slot, 0);
    h().frames(60);
    swipeSlot(8, Swipe::Left);
    h().frames(kSlideFrames);
    EXPECT_EQ(s().Move_Count, 1);
    EXPECT_EQ(ballAt(7), 0);
}

TEST_F(ResultTest, TheHomeItemClicksAndFadesToTheMenuInATenthOfASecond) {
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(solveToPanel());
    newEffects();
    h().tap(s().Result_Home_Item->position());
    EXPECT_EQ(newEffects(), std::vector<std::string>{"Button.mp3"});
    ASSERT_TRUE(h().director().isSceneChangePending());
    h().frames(8);  // a 0.5 s fade would still be running
    // A 0.1 s fade takes 6 frames. runningLayer() gives nullptr during a transition, so a layer
    // here means the fade is over.
    EXPECT_NE(runningLayer<HelloWorld>(), nullptr);
}

TEST_F(ResultTest, ThePlayItemStartsABrandNewGameWithTheSettledBest) {
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(solveToPanel(3));
    h().tap(s().Result_Play_Item->position());
    waitForTransition();
    Play_Screen* next = runningLayer<Play_Screen>();
    ASSERT_NE(next, nullptr);
    // Just the address is compared: once the new scene runs, s() may refer to a destroyed screen,
    // so the checks go through next.
    ASSERT_NE(next, &s());
    EXPECT_EQ(next->Move_Count, 0);
    EXPECT_EQ(next->Game_Started, 0);
    EXPECT_EQ(next->Game_State, 1);
    EXPECT_EQ(next->Time_Label->text(), "00:00");
    EXPECT_FALSE(next->isScheduled("Timer"));
    EXPECT_EQ(next->Best_Label->text(), "3");
    EXPECT_EQ(next->Park_Left_Shift, 2);
    // The second deal of the process.
    rs::game::resetDealGenerator();
    // Stands for the deal of the first screen and is thrown away; the one after it must match,
    // which shows that the new game goes on in the sequence instead of restarting it.
    rs::game::dealBoard();
    const auto second = rs::game::dealBoard();
    EXPECT_TRUE(std::equal(second.begin(), second.end(), std::begin(next->Slot_Order)));
}

TEST_F(ResultTest, PanelItemsResumeTheDirectorAndTheScreensListeners) {
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(solveToPanel());
    h().director().pause();
    h().director().events().pauseListeners(&s());
    // Called directly because the screen's listeners, which would take a tap, have just been
    // paused.
    s().Home_Method(s().Result_Home_Item);
    EXPECT_FALSE(h().director().isPaused());
    EXPECT_FALSE(h().director().events().listenersPaused(&s()));
    EXPECT_TRUE(h().director().isSceneChangePending());
}

TEST_F(ResultTest, SoundOffSilencesTheCompletionAndTheClick) {
    ASSERT_NO_FATAL_FAILURE(open());
    // Set before the solve, so the full effect list checked at the end covers the swipe, the
    // completion and the click.
    MUSIC = 0;
    ASSERT_NO_FATAL_FAILURE(solveToPanel());
    h().tap(s().Result_Home_Item->position());
    waitForTransition();
    EXPECT_NE(runningLayer<HelloWorld>(), nullptr);
    EXPECT_TRUE(h().audio().effects().empty());
}

// Stages of a game at which the back key is tried; a solve is waiting to be recorded in Solved
// alone.
enum class Moment { BeforeTheFirstTap, Playing, Solved, Panel };

class BackKeyTest : public ResultTest, public ::testing::WithParamInterface<Moment> {};

TEST_P(BackKeyTest, GoesToTheMenuThroughAHalfSecondFadeInEveryState) {
    ASSERT_NO_FATAL_FAILURE(open());
    nearlySolved();
    switch (GetParam()) {
        case Moment::BeforeTheFirstTap:
            break;
        case Moment::Playing:
            ASSERT_NO_FATAL_FAILURE(startGame());
            swipeSlot(8, Swipe::Left);
            break;
        case Moment::Solved:
            ASSERT_NO_FATAL_FAILURE(solve());
            break;
        case Moment::Panel:
            ASSERT_NO_FATAL_FAILURE(solveToPanel());
            break;
    }
    // The setup may have played sounds, asked for an advertisement and flushed, so the logs are
    // emptied and the count is noted before the key.
    newEffects();
    AdCall_Jni::takeCalls();
    const int flushes = h().settings().flushCount();
    h().key(4);  // not the back key
    EXPECT_FALSE(h().director().isSceneChangePending());

    h().key(rs::kKeyBack);
    EXPECT_TRUE(h().director().isSceneChangePending());
    // 25 frames are short of the 30 that 0.5 s takes, and 25 + 7 = 32 are past it.
    h().frames(25);
    EXPECT_TRUE(h().director().inTransition()) << "0.5 s";
    h().frames(7);
    EXPECT_NE(runningLayer<HelloWorld>(), nullptr);
    EXPECT_TRUE(newEffects().empty());
    // Only a solve that Game_Over has not recorded yet is saved (see LeavingInTheSolvedSecond).
    EXPECT_EQ(h().settings().flushCount(), flushes + (GetParam() == Moment::Solved ? 1 : 0));
    EXPECT_TRUE(AdCall_Jni::takeCalls().empty()) << "a pending Game_Over dies with its screen";
}

INSTANTIATE_TEST_SUITE_P(States, BackKeyTest,
                         ::testing::Values(Moment::BeforeTheFirstTap, Moment::Playing,
                                           Moment::Solved, Moment::Panel));

// One game left between the solve and Game_Over. keyFrame must stay below 60, since the test
// expects state 110 when the key comes.
struct LeaveCase {
    const char* name;
    int loopHs;
    int storedBest;
    int moves;
    int best;      // after the solve
    int keyFrame;  // frames after the solve was found; Game_Over comes at 60
};

void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.name;
}

class LeavingInTheSolvedSecond : public ResultTest,
                                 public ::testing::WithParamInterface<LeaveCase> {};

// The back key's fade is over before Game_Over when the key comes within half a second of the
// solve: the solve is recorded when the key comes, in one flush, and a Game_Over that still
// runs on the fading screen records nothing more.
TEST_P(LeavingInTheSolvedSecond, RecordsTheSolveOnceBeforeTheScreenGoes) {
    const LeaveCase& c = GetParam();
    rs::testing::HarnessOptions options;
    if (c.storedBest != 0) options.settings["LEVEL_HSCORE_KEY"] = c.storedBest;
    if (c.loopHs != 0) options.settings["LOOP_HS_KEY"] = c.loopHs;
    LEVEL_HSCORE = c.storedBest;
    LOOP_HS = c.loopHs;
    ASSERT_NO_FATAL_FAILURE(open(options));
    ASSERT_NO_FATAL_FAILURE(solve(c.moves));
    h().frames(c.keyFrame);
    ASSERT_EQ(s().Game_State, 110);
    // The solving move may have flushed already, as when 12 moves beat a best of 3, so just the
    // flush caused by the key is counted from here.
    const int flushes = h().settings().flushCount();
    newEffects();
    AdCall_Jni::takeCalls();

    h().key(rs::kKeyBack);
    EXPECT_EQ(LOOP_HS, 1);
    EXPECT_EQ(LEVEL_HSCORE, c.best);
    EXPECT_EQ(flushed("LOOP_HS_KEY"), 1);
    EXPECT_EQ(flushed("LEVEL_HSCORE_KEY"), c.best);
    EXPECT_EQ(h().settings().flushCount(), flushes + 1);
    EXPECT_FALSE(h().settings().dirty());
    EXPECT_TRUE(AdCall_Jni::takeCalls().empty()) << "the key itself asks for no advertisement";
    EXPECT_TRUE(newEffects().empty());
    EXPECT_TRUE(h().director().isSceneChangePending());

    // The same 0.5 s fade to the menu as ever.
    h().frames(25);
    EXPECT_TRUE(h().director().inTransition());
    const bool gameOverRan = !AdCall_Jni::takeCalls().empty();
    // Game_Over runs on the fading screen if it falls within these 25 frames: 50 + 25 = 75 and 40
    // + 25 = 65 reach 60, while 29 + 25 = 54 does not.
    EXPECT_EQ(gameOverRan, c.keyFrame + 25 >= 60);
    h().frames(7);
    ASSERT_NE(runningLayer<HelloWorld>(), nullptr);
    EXPECT_EQ(LOOP_HS, 1);
    EXPECT_EQ(LEVEL_HSCORE, c.best);
    EXPECT_EQ(flushed("LEVEL_HSCORE_KEY"), c.best);
    EXPECT_EQ(h().settings().flushCount(), flushes + 1) << "recorded a second time";
}

INSTANTIATE_TEST_SUITE_P(Cases, LeavingInTheSolvedSecond,
                         ::testing::Values(
                             // Abandoned games left a best of 40; the first solve took 5 moves.
                             LeaveCase{"FirstSolveRightAway", 0, 40, 5, 5, 0},
                             LeaveCase{"FirstSolveJustBeforeGameOver", 0, 40, 5, 5, 50},
                             LeaveCase{"FirstSolveThatRaisedTheBest", 0, 3, 12, 12, 10},
                             LeaveCase{"LaterSolveWithFewerMoves", 1, 10, 6, 6, 29},
                             LeaveCase{"LaterSolveWithMoreMoves", 1, 10, 14, 10, 40}),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace rs::game::testing
