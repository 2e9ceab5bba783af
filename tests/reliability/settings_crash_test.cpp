// Crash safety of the settings file: a writer killed at random moments, and folders that refuse
// the write. Power cuts are not simulated here; see docs/reliability.md.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>

#include "engine/file_settings.h"
#include "tests/reliability/files.h"
#include "tests/support/harness.h"

namespace rs::reliability {
namespace {

constexpr const char* kKey = "LEVEL_HSCORE_KEY";
// Always minus the value: a file that mixed two saves would show it.
constexpr const char* kMirror = "MIRROR_KEY";
// Keys that make the file a few kilobytes, so a save is more than one tiny write.
constexpr int kFillers = 120;

using Values = std::map<std::string, int, std::less<>>;

void setAll(Settings& s, int value) {
    s.setInt(kKey, value);
    s.setInt(kMirror, -value);
    for (int k = 0; k < kFillers; ++k) s.setInt("FILLER_" + std::to_string(k), value + k);
}

/// Empty when `values` is one whole save of `setAll`, else what is wrong.
std::string wholeSave(const Values& values) {
    const auto key = values.find(kKey);
    const auto mirror = values.find(kMirror);
    if (key == values.end() || mirror == values.end()) return "a key is missing";
    if (mirror->second != -key->second) return "the values of two saves are mixed";
    for (int k = 0; k < kFillers; ++k) {
        const auto it = values.find("FILLER_" + std::to_string(k));
        if (it == values.end() || it->second != key->second + k) return "a filler is wrong";
    }
    if (values.size() != static_cast<std::size_t>(kFillers + 2)) return "keys were added";
    return {};
}

/// Saves increasing values for ever, telling the parent each one that flush() reported saved.
[[noreturn]] void saveUntilKilled(const std::string& path, int acknowledgeFd) {
    FileSettings s(path);
    int value = s.getInt(kKey, -1);
    for (;;) {
        ++value;
        setAll(s, value);
        if (!s.flush()) ::_exit(3);
        if (::write(acknowledgeFd, &value, sizeof value) != sizeof value) ::_exit(4);
    }
}

int temporaryFiles(const TempFolder& folder) {
    int n = 0;
    for (const std::string& name : folder.list()) n += name.rfind("settings.txt.tmp", 0) == 0;
    return n;
}

bool readValue(int fd, int& value) {
    std::size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&value);
    while (got < sizeof value) {
        const ssize_t n = ::read(fd, bytes + got, sizeof value - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

TEST(SettingsCrash, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewSave) {
    constexpr int kKills = 240;
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string path = folder.file(FileSettings::kFileName);
    {
        FileSettings first(path);
        setAll(first, 0);
        ASSERT_TRUE(first.flush());
    }
    std::mt19937 random(20240611);
    int durable = 0;
    int oldKept = 0;
    int newFound = 0;
    int temporaryLeft = 0;
    long saves = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            saveUntilKilled(path, fds[1]);
        }
        ::close(fds[1]);
        // Let it save a few times, then strike at a moment that varies from kill to kill:
        // before its first save, inside a save, or between two.
        const int wanted = static_cast<int>(random() % 6);
        int acknowledged = durable;
        int value = 0;
        for (int n = 0; n < wanted && readValue(fds[0], value); ++n) acknowledged = value;
        for (auto spin = random() % 3000; spin > 0; --spin) ::sched_yield();
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        while (readValue(fds[0], value)) acknowledged = value;
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped by itself (status " << status << ") at kill " << kill;
        saves += acknowledged - durable;

        Values values;
        std::string reason;
        const std::string text = readFile(path);
        ASSERT_TRUE(FileSettings::parse(text, values, reason))
            << "kill " << kill << ": the file does not parse (" << reason << "):\n"
            << text.substr(0, 200);
        ASSERT_EQ(wholeSave(values), "") << "kill " << kill;
        const int found = values.at(kKey);
        // Saved and reported: at least that one. Under way when killed: perhaps the next.
        ASSERT_TRUE(found == acknowledged || found == acknowledged + 1)
            << "kill " << kill << ": the file holds " << found << " after save " << acknowledged
            << " was reported";
        if (found == acknowledged) ++oldKept;
        if (found == acknowledged + 1) ++newFound;
        // The killed save's temporary file, if any: each start removes the dead ones.
        const int temporaries = temporaryFiles(folder);
        ASSERT_LE(temporaries, 1) << "kill " << kill << ": stale temporary files pile up";
        temporaryLeft += temporaries;
        durable = found;
    }
    // Nothing was ever found corrupt and put aside.
    for (const std::string& name : folder.list()) {
        EXPECT_TRUE(name == "settings.txt" || name.rfind("settings.txt.tmp-", 0) == 0) << name;
    }
    std::printf(
        "%d kills after %ld reported saves: the last reported save found %d times, the save under "
        "way %d times; a temporary file was left %d times\n",
        kKills, saves, oldKept, newFound, temporaryLeft);
    EXPECT_GT(saves, kKills / 2) << "the writer hardly ever got to save";
}

// --- folders that refuse the write ---------------------------------------------------------------

/// Runs `body` in a child process; its text comes back ("" = passed, "SKIP: ..." = skipped).
std::string inChild(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    const pid_t pid = ::fork();
    if (pid < 0) return "no fork";
    if (pid == 0) {
        ::close(fds[0]);
        const std::string report = body();
        const ssize_t written = ::write(fds[1], report.data(), report.size());
        ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        report.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        report += " (the child ended with status " + std::to_string(status) + ")";
    }
    return report;
}

/// With the old save at `path` and writing refused: the flush fails with one warning, the value
/// stays in memory, the old file stays as it was and no temporary file is left.
std::string folderOf(const std::string& path) {
    return std::filesystem::path(path).parent_path().string();
}

std::string refusedSave(FileSettings& s, const std::function<void()>& refuse) {
    const std::string& path = s.path();
    if (s.getInt(kKey, -1) != 10) return "the old save did not load";
    const std::string before = readFile(path);
    refuse();
    setAll(s, 11);
    rs::testing::LogCapture log;
    if (s.flush()) return "the flush reported success";
    if (log.lines().size() != 1 || log.count("cannot save settings") != 1 || log.count(path) != 1 ||
        log.lines()[0].level != LogLevel::Warn) {
        std::string all;
        for (const auto& line : log.lines()) all += "\n  " + line.message;
        return "not one warning naming the file:" + all;
    }
    if (s.getInt(kKey, -1) != 11) return "the value in memory was lost";
    if (readFile(path) != before) return "the old file changed";
    for (const auto& entry : std::filesystem::directory_iterator(folderOf(path))) {
        if (entry.path().filename().string().rfind("settings.txt.tmp", 0) == 0) {
            return "a temporary file was left";
        }
    }
    return {};
}

void saveOld(const std::string& path) {
    FileSettings s(path);
    setAll(s, 10);
    s.flush();
}

TEST(SettingsCrash, AReadOnlyFolderRefusesTheSaveAndKeepsTheOldFile) {
    TempFolder folder;
    const std::string data = folder.file("data");
    ASSERT_EQ(::mkdir(data.c_str(), 0755), 0);
    const std::string path = data + "/settings.txt";
    saveOld(path);
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    const std::string report = inChild([&] {
        // Root writes into any folder: the check runs as an ordinary user.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            return std::string("SKIP: cannot become an ordinary user");
        }
        FileSettings s(path);
        return refusedSave(s, [&] { ::chmod(data.c_str(), 0555); });
    });
    if (report.rfind("SKIP", 0) == 0) GTEST_SKIP() << report;
    EXPECT_EQ(report, "");
    // Writable again: the next flush saves what memory kept (in a new store here).
    ::chmod(data.c_str(), 0755);
    FileSettings again(path);
    EXPECT_EQ(again.getInt(kKey, -1), 10);
}

TEST(SettingsCrash, AFullFolderRefusesTheSaveAndTheNextFlushWithSpaceSavesWhatMemoryKept) {
    TempFolder folder;
    const std::string disk = folder.file("disk");
    ASSERT_EQ(::mkdir(disk.c_str(), 0755), 0);
    const std::string report = inChild([&] {
        // A small file system of its own, seen only by this process.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
            return std::string("SKIP: cannot mount a small tmpfs (") + std::strerror(errno) + ")";
        }
        const std::string path = disk + "/settings.txt";
        saveOld(path);
        const std::string filler = disk + "/filler";
        const auto fill = [&] {
            const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT, 0644);
            const std::string block(4096, 'x');
            while (::write(fd, block.data(), block.size()) > 0) {
            }
            ::close(fd);
        };
        FileSettings s(path);
        std::string failure = refusedSave(s, fill);
        if (!failure.empty()) return failure;
        // 30 more moves on the full disk: nothing more in the log.
        rs::testing::LogCapture log;
        for (int move = 0; move < 30; ++move) {
            setAll(s, 11);
            if (s.flush()) return std::string("a save reported success on a full disk");
        }
        if (!log.lines().empty()) {
            return std::to_string(log.lines().size()) + " more lines for 30 refused saves";
        }
        // Space again: the value kept in memory is saved by the next flush.
        ::unlink(filler.c_str());
        if (!s.flush()) return std::string("the flush failed with space free again");
        FileSettings again(path);
        return again.getInt(kKey, -1) == 11 ? std::string() : std::string("the save was lost");
    });
    if (report.rfind("SKIP", 0) == 0) GTEST_SKIP() << report;
    EXPECT_EQ(report, "");
}

// Needs no privilege: the file-size limit fails every write past it, as a full disk does.
TEST(SettingsCrash, AWriteCutShortByTheFileSizeLimitRefusesTheSave) {
    TempFolder folder;
    const std::string path = folder.file("settings.txt");
    saveOld(path);
    const std::string report = inChild([&] {
        FileSettings s(path);
        return refusedSave(s, [] {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{64, 64};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    });
    EXPECT_EQ(report, "");
    FileSettings again(path);
    EXPECT_EQ(again.getInt(kKey, -1), 10);
}

// A folder that refuses every save (as on a full disk, 30 moves in a row) logs one warning
// when saving starts to fail and one line when it works again; memory keeps the values.
TEST(SettingsCrash, SavesThatKeepFailingLogOneWarningAndOneLineWhenSavingWorksAgain) {
    for (const bool background : {false, true}) {
        SCOPED_TRACE(background ? "with the writer thread" : "saving on the caller's thread");
        TempFolder folder;
        const std::string path = folder.file("settings.txt");
        saveOld(path);
        const std::string report = inChild([&] {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit old{};
            ::getrlimit(RLIMIT_FSIZE, &old);
            const auto limitWrites = [&](rlim_t bytes) {
                const rlimit limit{bytes, old.rlim_max};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            };
            rs::testing::LogCapture log;
            FileSettings s(path);
            if (background) s.writeInBackground();
            const auto save = [&](int value) {
                setAll(s, value);
                const bool handed = s.flush();
                return s.waitForWrites() && handed;
            };
            limitWrites(64);
            int failed = 0;
            for (int move = 1; move <= 30; ++move) failed += !save(100 + move);
            if (failed == 0) return std::string("no save failed");
            if (log.lines().size() != 1 || log.count("cannot save settings") != 1) {
                return "30 refused saves logged " + std::to_string(log.lines().size()) +
                       " lines, not one warning";
            }
            if (s.getInt(kKey, -1) != 130) return std::string("memory lost the newest value");
            limitWrites(old.rlim_cur);
            if (!save(131)) return std::string("the save failed with room again");
            if (!save(132)) return std::string("the next save failed");
            if (log.lines().size() != 2 || log.count("again") != 1 ||
                log.lines()[1].level != LogLevel::Info) {
                return std::string("no single line saying saving works again");
            }
            // Failing again is news again.
            limitWrites(64);
            save(133);
            save(134);
            if (log.lines().size() != 3 || log.count("cannot save settings") != 2) {
                return std::string("a second run of failures was not reported once");
            }
            return std::string();
        });
        EXPECT_EQ(report, "");
        EXPECT_EQ(FileSettings(path).getInt(kKey, -1), 132);
    }
}

// --- the writer thread ----------------------------------------------------------------------

// With the writer thread: saves are handed over and waited for every few values. A kill leaves
// a whole save, at least the last one waited for, at most the last handed over, and never an
// older one than the previous kill left.
[[noreturn]] void handOverUntilKilled(const std::string& path, int acknowledgeFd) {
    FileSettings s(path);
    s.writeInBackground();
    int value = s.getInt(kKey, -1);
    for (;;) {
        ++value;
        setAll(s, value);
        if (!s.flush()) ::_exit(3);
        if (value % 4 != 0) continue;
        if (!s.waitForWrites()) ::_exit(3);
        if (::write(acknowledgeFd, &value, sizeof value) != sizeof value) ::_exit(4);
    }
}

TEST(SettingsCrash, AWriterThreadKilledAtAnyMomentLeavesAWholeRecentSave) {
    constexpr int kKills = 200;
    TempFolder folder;
    const std::string path = folder.file(FileSettings::kFileName);
    {
        FileSettings first(path);
        setAll(first, 0);
        ASSERT_TRUE(first.flush());
    }
    std::mt19937 random(7);
    int durable = 0;
    int newer = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            handOverUntilKilled(path, fds[1]);
        }
        ::close(fds[1]);
        int synced = durable;
        int value = 0;
        const int wanted = static_cast<int>(random() % 4);
        for (int n = 0; n < wanted && readValue(fds[0], value); ++n) synced = value;
        for (auto spin = random() % 3000; spin > 0; --spin) ::sched_yield();
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        while (readValue(fds[0], value)) synced = value;
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself at kill " << kill;

        Values values;
        std::string reason;
        ASSERT_TRUE(FileSettings::parse(readFile(path), values, reason))
            << "kill " << kill << ": " << reason;
        ASSERT_EQ(wholeSave(values), "") << "kill " << kill;
        const int found = values.at(kKey);
        // Values are handed over four between waits: at most three past the last one waited
        // for, and the one being handed over when the kill came.
        ASSERT_GE(found, synced) << "kill " << kill << ": a save that was waited for is gone";
        ASSERT_LE(found, synced + 4) << "kill " << kill;
        ASSERT_GE(found, durable) << "kill " << kill << ": an older save came back";
        if (found > synced) ++newer;
        durable = found;
    }
    std::printf(
        "%d kills of a writer thread: a save past the last one waited for was found %d "
        "times\n",
        kKills, newer);
}

// The writer saves the newest values and reports a failure on the caller's thread.
TEST(SettingsCrash, TheWriterThreadSavesTheNewestAndReportsAFailureOnce) {
    TempFolder folder;
    const std::string path = folder.file("settings.txt");
    {
        FileSettings s(path);
        s.writeInBackground();
        for (int v = 1; v <= 500; ++v) {
            setAll(s, v);
            ASSERT_TRUE(s.flush());
        }
        EXPECT_TRUE(s.waitForWrites());
        EXPECT_EQ(FileSettings(path).getInt(kKey, -1), 500);
        setAll(s, 501);
        ASSERT_TRUE(s.flush());
        // Not waited for: the store's end waits.
    }
    EXPECT_EQ(FileSettings(path).getInt(kKey, -1), 501);

    saveOld(path);
    const std::string report = inChild([&] {
        rs::testing::LogCapture log;
        {
            FileSettings s(path);
            s.writeInBackground();
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{64, 64};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            setAll(s, 11);
            if (!s.flush()) return std::string("handing over failed at once");
            if (s.waitForWrites()) return std::string("the wait reported success");
            if (log.count("cannot save settings") != 1 || log.lines().size() != 1) {
                return std::string("not one warning");
            }
            if (s.getInt(kKey, -1) != 11) return std::string("the value in memory was lost");
            // Reported once: the next wait has nothing new to say.
            if (!s.waitForWrites()) return std::string("the failure was reported twice");
            // Handed over and never waited for: the store's end waits for it, and saving was
            // already known to fail, so there is nothing new to say.
            setAll(s, 12);
            s.flush();
        }
        if (log.count("cannot save settings") != 1 || log.lines().size() != 1) {
            return std::string("a save that kept failing was reported again at the store's end");
        }
        return std::string();
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(FileSettings(path).getInt(kKey, -1), 10) << "the old file changed";
}

}  // namespace
}  // namespace rs::reliability
