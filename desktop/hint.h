#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/solver/position.h"
#include "game/solver/solver.h"

class Play_Screen;

namespace rs::desktop {

/// Action tag of a hint's pulse, and node tag of its arrow on the puzzle screen.
inline constexpr int kHintPulseTag = 7101;
inline constexpr int kHintArrowTag = 7102;

/// The puzzle screen of the running scene while a game is being played (started, not solved,
/// no scene change under way), else nullptr.
Play_Screen* playedScreen();

/// Shows `move` on `screen`: a short pulse of the ball to move (or the cut line of the column
/// to shift) and an arrow beside it pointing the way. Touches nothing a move reads: neither
/// positions, nor flags, nor counts.
void showMove(Play_Screen& screen, const game::solver::Move& move);

/// Takes a hint off `screen`: the arrow goes and a pulse stops, the ball or line as it was. A
/// hint shown clears itself so once its game is no longer being played (see playedScreen()).
void clearHint(Play_Screen& screen);

/// The next move of a solution from the running puzzle screen, solved now and shown. nullopt
/// (and nothing shown) when no game is being played, a ball is travelling, or the board is
/// solved.
std::optional<game::solver::Move> showHint();

/// The script's `hint` line: the move as `--solve` prints it, or "none".
std::string hintLine();

/// The window's hint: the solve runs on a thread of its own, so the frame loop never waits for
/// it. The thread sees only a copy of the position; the move comes back to the loop, which
/// shows it if the board still stands where it was asked. While the player follows the
/// solution, later hints come from it without solving again.
class HintWorker {
public:
    /// Solves on the worker thread; it should end soon once `cancel` is set.
    using SolveFn = std::function<game::solver::Solution(const game::solver::Position&,
                                                         const std::atomic<bool>& cancel)>;

    /// `solve` runs on the worker thread (default: the game's solver).
    explicit HintWorker(SolveFn solve = {});
    /// Cancels a solve under way and waits for it to end (its answer is dropped).
    ~HintWorker();
    HintWorker(const HintWorker&) = delete;
    HintWorker& operator=(const HintWorker&) = delete;

    enum class Asked {
        NoGame,   // no game being played, or a ball travelling: nothing to do
        Shown,    // the kept solution had the move: shown at once
        Started,  // a solve started on the worker
        Busy,     // a solve is already under way: nothing more
        Solved,   // the board is solved already
    };
    /// The player asks for a hint. On the frame loop; never waits.
    Asked ask();
    /// Once a frame, on the frame loop: shows the answer of a finished solve if the game it was
    /// asked for is still being played from the same position; drops it otherwise. Never waits
    /// for the worker. Returns the move shown, if one was.
    std::optional<game::solver::Move> poll();

    /// A solve is under way (asked and not yet handed back by poll()).
    bool busy() const { return m_asked; }
    /// Solves started so far.
    int solvesStarted() const { return m_solves; }

    /// For tests: blocks until the worker has finished what it was given.
    void waitForWorker();

private:
    void run();
    /// The move the kept solution has for `now`, if `now` lies on it.
    std::optional<game::solver::Move> planned(const game::solver::Position& now) const;
    void keep(const game::solver::Position& from, const game::solver::Solution& solution);

    SolveFn m_solve;

    // Shared with the worker, under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<game::solver::Position> m_job;
    std::optional<game::solver::Solution> m_answer;
    bool m_working = false;
    bool m_stop = false;
    // Set when the worker goes; the solve checks it. Notified, so a solve may wait on it.
    std::atomic<bool> m_cancel{false};

    // The loop's own.
    bool m_asked = false;
    game::solver::Position m_askedFrom;
    int m_solves = 0;
    // The kept solution: the positions it passes through and the move it makes from each.
    std::vector<game::solver::PositionKey> m_planKeys;
    std::vector<game::solver::Move> m_planMoves;

    std::thread m_thread;  // last: it starts once everything above exists
};

}  // namespace rs::desktop
