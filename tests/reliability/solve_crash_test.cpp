// The first solve of an installation under SIGKILL: the settings file must never hold LOOP_HS 1
// beside a best value that no solve made (see docs/reliability.md).

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "engine/file_settings.h"
#include "game/app/globals.h"
#include "tests/game/puzzle_fixture.h"
#include "tests/reliability/files.h"

namespace rs::reliability {
namespace {

using game::testing::kPassFrames;
using game::testing::PuzzleTest;

// The most moves of the games left unsolved so far, and the moves of the first solve.
constexpr int kAbandonedBest = 40;
constexpr int kSolveMoves = 7;

// What the child tells the parent.
constexpr char kSaved = 's';
constexpr char kSolved = 'p';
constexpr char kGo = 'g';

void tell(int fd, char what) {
    while (::write(fd, &what, 1) != 1) {
        if (errno != EINTR) ::_exit(4);
    }
}

bool hear(int fd, char& what) {
    for (;;) {
        const ssize_t n = ::read(fd, &what, 1);
        if (n == 1) return true;
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

/// The file store, telling the parent after every save. With `goFd` it then waits for the
/// parent's word, so that the parent can kill it exactly between two saves.
class ReportingStore : public Settings {
public:
    ReportingStore(const std::string& path, int reportFd, int goFd)
        : m_file(path), m_reportFd(reportFd), m_goFd(goFd) {}
    int getInt(std::string_view key, int fallback = 0) const override {
        return m_file.getInt(key, fallback);
    }
    void setInt(std::string_view key, int value) override { m_file.setInt(key, value); }
    bool flush() override {
        const bool saved = m_file.flush();
        tell(m_reportFd, kSaved);
        char go = 0;
        if (m_goFd >= 0 && !hear(m_goFd, go)) ::_exit(4);
        return saved;
    }

private:
    FileSettings m_file;
    int m_reportFd;
    int m_goFd;
};

class SolveCrashTest : public PuzzleTest {
protected:
    /// Plays the first solve of an installation again and again: each round the store starts
    /// as unsolved games left it, a new "process" reads it at launch, and the game is solved
    /// with kSolveMoves through a real swipe, up to the result panel.
    [[noreturn]] void solveFirstUntilKilled(const std::string& path, int reportFd, int goFd) {
        for (;;) {
            {
                ReportingStore before(path, reportFd, goFd);
                before.setInt(game::kLoopHsKey, 0);
                before.setInt(game::kLevelHscoreKey, kAbandonedBest);
                before.flush();
            }
            rs::testing::HarnessOptions options;
            options.store = [&] { return std::make_unique<ReportingStore>(path, reportFd, goFd); };
            open(std::move(options), [](rs::testing::Harness& h) {
                game::resetProcessValues();
                LEVEL_HSCORE = h.director().settings().getInt(game::kLevelHscoreKey, 0);
                LOOP_HS = h.director().settings().getInt(game::kLoopHsKey, 0);
            });
            nearlySolved();
            startGame();
            s().Move_Count = kSolveMoves - 1;
            swipeSlot(0, game::rules::Swipe::Right);
            h().frames(kPassFrames + 60);
            if (s().Game_State != 1000 || LOOP_HS != 1 || LEVEL_HSCORE != kSolveMoves) ::_exit(5);
            tell(reportFd, kSolved);
        }
    }
};

using Values = std::map<std::string, int, std::less<>>;

int valueOf(const Values& values, const char* key) {
    const auto it = values.find(key);
    return it == values.end() ? -1 : it->second;
}

// Half the kills strike right after a save chosen at random (the child waits there), so every
// point between two saves is hit; the other half at a random moment, inside a save or not.
TEST_F(SolveCrashTest, AFirstSolveKilledAtAnyMomentNeverLeavesABestNoSolveMade) {
    constexpr int kKills = 80;
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string path = folder.file(FileSettings::kFileName);
    {
        FileSettings first(path);
        first.setInt(game::kLoopHsKey, 0);
        first.setInt(game::kLevelHscoreKey, kAbandonedBest);
        ASSERT_TRUE(first.flush());
    }
    std::mt19937 random(20261231);
    int unsolvedFound = 0;
    int solvedFound = 0;
    long solves = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        const bool betweenSaves = kill % 2 == 0;
        int report[2];
        int go[2] = {-1, -1};
        ASSERT_EQ(::pipe(report), 0);
        if (betweenSaves) {
            ASSERT_EQ(::pipe(go), 0);
        }
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(report[0]);
            if (betweenSaves) ::close(go[1]);
            solveFirstUntilKilled(path, report[1], go[0]);
        }
        ::close(report[1]);
        if (betweenSaves) ::close(go[0]);

        char what = 0;
        if (betweenSaves) {
            // A round saves twice (three times if Game_Over's two values were saved apart):
            // somewhere in the first four rounds.
            const int saves = 1 + static_cast<int>(random() % 8);
            for (int n = 1; n <= saves && hear(report[0], what);) {
                if (what == kSolved) {
                    ++solves;
                    continue;
                }
                if (n++ < saves) tell(go[1], kGo);
            }
        } else {
            for (int n = static_cast<int>(random() % 6); n > 0 && hear(report[0], what); --n) {
                if (what == kSolved) ++solves;
            }
            for (auto spin = random() % 20000; spin > 0; --spin) ::sched_yield();
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        while (hear(report[0], what)) {
            if (what == kSolved) ++solves;
        }
        ::close(report[0]);
        if (betweenSaves) ::close(go[1]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the game stopped by itself (status " << status << ") at kill " << kill;

        Values values;
        std::string reason;
        const std::string text = readFile(path);
        ASSERT_TRUE(FileSettings::parse(text, values, reason))
            << "kill " << kill << ": the file does not parse (" << reason << "):\n"
            << text;
        const int loopHs = valueOf(values, game::kLoopHsKey);
        const int best = valueOf(values, game::kLevelHscoreKey);
        if (loopHs == 1) {
            ASSERT_EQ(best, kSolveMoves)
                << "kill " << kill << ": LOOP_HS 1 beside a best that no solve made\n"
                << text;
            ++solvedFound;
        } else {
            ASSERT_EQ(loopHs, 0) << "kill " << kill << "\n" << text;
            ASSERT_EQ(best, kAbandonedBest) << "kill " << kill << "\n" << text;
            ++unsolvedFound;
        }
    }
    std::printf("%d kills around %ld first solves: found unsolved %d times, solved %d times\n",
                kKills, solves, unsolvedFound, solvedFound);
    // The kills landed on both sides of the solve.
    EXPECT_GT(unsolvedFound, 0);
    EXPECT_GT(solvedFound, 0);
}

}  // namespace
}  // namespace rs::reliability
