// The window's hint: solved on a worker thread while the frame loop keeps stepping, handed back
// to the loop, shown on the board, reused while the player follows it, and dropped safely when
// the screen it was asked for changes or goes.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "desktop/hint.h"
#include "engine/director.h"
#include "engine/events.h"
#include "game/puzzle/play_screen.h"
#include "game/solver/solver.h"
#include "tests/solver/screen_driver.h"

namespace rs::desktop {
namespace {

using game::solver::Move;
using game::solver::Position;
using game::solver::Solution;
using Asked = HintWorker::Asked;

/// The solver, narrower than the game's: the tests need a solution, not a short one.
Solution quickSolve(const Position& p) {
    game::solver::SolveOptions quick;
    quick.beamWidth = 32;
    return game::solver::solve(p, quick);
}

/// A solve the test holds back: it runs the real solver only once the test opens the gate, so a
/// frame loop that waited for it would never get past its first frame.
class Gate {
public:
    void open() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_cv.notify_all();
    }
    HintWorker::SolveFn solver() {
        return [this](const Position& p, const std::atomic<bool>&) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cv.wait(lock, [this] { return m_open; });
            lock.unlock();
            return quickSolve(p);
        };
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
};

class HintWorkerTest : public game::solver::testing::ScreenTest {
protected:
    void SetUp() override {
        open();
        startGame();
        newWorker();
    }
    void TearDown() override {
        m_gate->open();
        m_worker.reset();
    }
    /// A worker whose solves wait for a gate of their own, closed.
    void newWorker() {
        if (m_gate) m_gate->open();
        m_worker.reset();
        m_gate = std::make_unique<Gate>();
        m_worker = std::make_unique<HintWorker>(m_gate->solver());
    }

    /// Frames of the loop: each polls the worker, as the program's loop does.
    std::optional<Move> loopFrames(int n) {
        std::optional<Move> shown;
        for (int i = 0; i < n; ++i) {
            if (const auto move = m_worker->poll()) shown = move;
            h().frames(1);
        }
        return shown;
    }
    /// Lets the held solve finish and hands its answer to the loop's next frame.
    std::optional<Move> release() {
        m_gate->open();
        m_worker->waitForWorker();
        return loopFrames(1);
    }
    /// The ball on the slot a move starts from is pulsing and the arrow is on the screen.
    void expectShown(const Move& move) {
        EXPECT_NE(s().childByTag(kHintArrowTag), nullptr) << move.text();
        if (move.kind != Move::Kind::Slide) return;
        const Vec2 at = s().slotPoint(game::rules::slotIndex(move.row, move.position));
        int pulsing = 0;
        for (int i = 1; i <= 25; ++i) {
            if (s().Ball[i]->position() == at && s().Ball[i]->actionByTag(kHintPulseTag)) {
                ++pulsing;
            }
        }
        EXPECT_EQ(pulsing, 1) << move.text();
    }

    std::unique_ptr<Gate> m_gate;
    std::unique_ptr<HintWorker> m_worker;
};

TEST_F(HintWorkerTest, TheLoopStepsOnWhileItSolvesAndASecondAskDoesNothing) {
    const Position before = position();
    const Solution expected = quickSolve(before);
    ASSERT_TRUE(expected.found);

    EXPECT_EQ(m_worker->ask(), Asked::Started);
    const std::uint64_t frame = Director::get().frameCount();
    EXPECT_EQ(loopFrames(30), std::nullopt);  // the solve is held: the frames go on regardless
    EXPECT_EQ(Director::get().frameCount(), frame + 30);
    EXPECT_EQ(m_worker->ask(), Asked::Busy);
    EXPECT_EQ(m_worker->ask(), Asked::Busy);
    EXPECT_EQ(m_worker->solvesStarted(), 1);
    EXPECT_EQ(s().childByTag(kHintArrowTag), nullptr);

    const std::optional<Move> shown = release();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(*shown, expected.moves.front());
    expectShown(*shown);
    EXPECT_FALSE(m_worker->busy());
    // Showing a hint moved nothing and counted nothing.
    EXPECT_EQ(position().key(), before.key());
    EXPECT_EQ(s().Move_Count, 0);
    // The arrow goes by itself.
    loopFrames(120);
    EXPECT_EQ(s().childByTag(kHintArrowTag), nullptr);
}

TEST_F(HintWorkerTest, FollowingTheHintReusesTheSolutionAndLeavingItSolvesAgain) {
    const Position start = position();
    const Solution expected = quickSolve(start);
    ASSERT_GE(expected.moves.size(), 3u);
    ASSERT_EQ(m_worker->ask(), Asked::Started);
    ASSERT_EQ(release(), expected.moves[0]);

    // Asking again before moving, then after each move played: no new solve.
    EXPECT_EQ(m_worker->ask(), Asked::Shown);
    for (std::size_t i = 0; i < 2; ++i) {
        play(expected.moves[i]);
        EXPECT_EQ(m_worker->ask(), Asked::Shown) << i;
        expectShown(expected.moves[i + 1]);
    }
    EXPECT_EQ(m_worker->solvesStarted(), 1);

    // A move of the player's own that leaves the solution (lands on none of its positions,
    // earlier or later): the next hint is solved afresh.
    const Position now = position();
    std::vector<game::solver::PositionKey> onPlan;
    Position along = start;
    onPlan.push_back(along.key());
    for (std::size_t i = 0; i < expected.moves.size(); ++i) {
        ASSERT_TRUE(game::solver::apply(along, expected.moves[i]));
        onPlan.push_back(along.key());
    }
    bool left = false;
    for (const Move& move : game::solver::legalMoves(now)) {
        Position after = now;
        game::solver::apply(after, move);
        if (std::find(onPlan.begin(), onPlan.end(), after.key()) != onPlan.end()) continue;
        play(move);
        left = true;
        break;
    }
    ASSERT_TRUE(left);
    EXPECT_EQ(m_worker->ask(), Asked::Started);
    EXPECT_EQ(m_worker->solvesStarted(), 2);
    const std::optional<Move> shown = release();
    ASSERT_TRUE(shown.has_value());
    Position check = position();
    EXPECT_TRUE(game::solver::apply(check, *shown)) << shown->text();
}

// The answer comes back after the screen it was asked for has changed: it is dropped, the loop
// goes on, and the next hint is asked afresh.
TEST_F(HintWorkerTest, AnAnswerForAScreenChangedOrGoneIsDropped) {
    struct Case {
        const char* name;
        int framesAfterBack;  // -1: no back key; the player moves instead
    };
    const Case cases[] = {
        {"during the fade out of the screen", 5},
        {"on the menu, the screen gone", 60},
        {"the board moved while solving", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        startGame();
        newWorker();
        const Position asked = position();
        ASSERT_EQ(m_worker->ask(), Asked::Started);
        if (c.framesAfterBack >= 0) {
            h().key(kKeyBack);
            loopFrames(c.framesAfterBack);
            EXPECT_EQ(m_worker->ask(), Asked::Busy);
        } else {
            // Any move but the solution's first (after which the answer would still hold).
            const Move first = quickSolve(asked).moves.front();
            for (const Move& move : game::solver::legalMoves(asked)) {
                if (move == first || move.kind != Move::Kind::Slide) continue;
                play(move);
                break;
            }
            ASSERT_NE(position().key(), asked.key());
        }
        EXPECT_EQ(release(), std::nullopt);
        EXPECT_FALSE(m_worker->busy());
        loopFrames(60);
        if (c.framesAfterBack < 0) {
            EXPECT_EQ(s().childByTag(kHintArrowTag), nullptr);
            EXPECT_EQ(m_worker->ask(), Asked::Started);
            EXPECT_TRUE(release().has_value());
        } else {
            // The menu: there is nothing to hint.
            EXPECT_EQ(m_worker->ask(), Asked::NoGame);
        }
    }
}

// A hint belongs to the game in play: none stays on the board the frame it is solved, and
// none on a screen that fades out.
TEST_F(HintWorkerTest, NoHintStaysOnASolvedBoardOrAScreenThatFadesOut) {
    const auto expectNoHint = [this](const char* when) {
        EXPECT_EQ(s().childByTag(kHintArrowTag), nullptr) << when;
        for (int i = 1; i <= 25; ++i) {
            EXPECT_EQ(s().Ball[i]->actionByTag(kHintPulseTag), nullptr) << when << ", ball " << i;
            EXPECT_FLOAT_EQ(s().Ball[i]->scaleX(), s().Scale_X) << when << ", ball " << i;
            EXPECT_FLOAT_EQ(s().Ball[i]->scaleY(), s().Scale_Y) << when << ", ball " << i;
        }
    };

    // The hint of the last move, then that move at once: solved while the hint still shows.
    const Solution solution = quickSolve(position());
    ASSERT_TRUE(solution.found);
    ASSERT_EQ(m_worker->ask(), Asked::Started);
    ASSERT_EQ(release(), solution.moves.front());
    for (std::size_t i = 0; i + 1 < solution.moves.size(); ++i) play(solution.moves[i]);
    ASSERT_EQ(m_worker->ask(), Asked::Shown);
    expectShown(solution.moves.back());
    const Move last = solution.moves.back();
    play(last);
    EXPECT_NE(s().Game_State, 1);  // solved
    expectNoHint("on the solved board");

    // A hint shown, then the back key: the screen fades out without it.
    open();
    startGame();
    newWorker();
    ASSERT_EQ(m_worker->ask(), Asked::Started);
    const std::optional<Move> shown = release();
    ASSERT_TRUE(shown.has_value());
    expectShown(*shown);
    h().key(kKeyBack);
    loopFrames(1);
    ASSERT_TRUE(Director::get().inTransition());
    expectNoHint("during the fade");
    EXPECT_EQ(m_worker->ask(), Asked::NoGame);
}

TEST_F(HintWorkerTest, NothingIsAskedDuringASceneChangeOrBeforeTheFirstTap) {
    h().key(kKeyBack);
    EXPECT_EQ(m_worker->ask(), Asked::NoGame);  // the change is pending
    h().frames(3);
    EXPECT_EQ(m_worker->ask(), Asked::NoGame);  // the fade runs
    EXPECT_EQ(m_worker->solvesStarted(), 0);

    open();  // a new game not yet tapped open
    newWorker();
    EXPECT_EQ(m_worker->ask(), Asked::NoGame);
    EXPECT_EQ(m_worker->solvesStarted(), 0);
}

// The program quits (the worker goes) just after asking: the solve finishes, nothing is shown.
TEST_F(HintWorkerTest, GoingAwayWhileItSolvesIsSafe) {
    ASSERT_EQ(m_worker->ask(), Asked::Started);
    m_gate->open();
    m_worker.reset();
    h().frames(10);
    EXPECT_EQ(s().childByTag(kHintArrowTag), nullptr);
}

// Quitting while a solve runs: the worker's going cancels the solve, so it does not wait for
// the whole of it. This solve would never end on its own.
TEST_F(HintWorkerTest, GoingAwayCancelsTheSolveUnderWay) {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool sawCancel = false;
    m_worker = std::make_unique<HintWorker>([&](const Position&, const std::atomic<bool>& cancel) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            started = true;
        }
        changed.notify_all();
        cancel.wait(false);
        std::lock_guard<std::mutex> lock(mutex);
        sawCancel = true;
        return Solution{};
    });
    ASSERT_EQ(m_worker->ask(), Asked::Started);
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return started; });
    }
    m_worker.reset();
    EXPECT_TRUE(sawCancel);
}

}  // namespace
}  // namespace rs::desktop
