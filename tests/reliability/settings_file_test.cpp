// The settings file against what a data folder may hold: links planted at the temporary name,
// a settings file that is a link, a file near the size limit, and one damaged line.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/file_settings.h"
#include "tests/reliability/files.h"
#include "tests/support/harness.h"

namespace rs::reliability {
namespace {

constexpr const char* kBest = "LEVEL_HSCORE_KEY";
constexpr const char* kSolved = "LOOP_HS_KEY";

bool isLink(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

/// A process id that no process has: a child that has ended and been reaped.
pid_t deadPid() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// A link at the temporary file's name (today's fixed name or one of a later save) is never
// followed: the save cannot be turned into a write of another file. Stale temporary files of
// ended processes are removed; a running one's are left to it.
TEST(SettingsFileLinks, ALinkAtTheTemporaryNameIsNeverFollowed) {
    TempFolder folder;
    const std::string data = folder.file("data");
    const std::string elsewhere = folder.file("elsewhere");
    ASSERT_EQ(::mkdir(data.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0755), 0);
    const std::string victim = elsewhere + "/victim.txt";
    ASSERT_TRUE(writeFile(victim, "precious\n"));
    const std::string path = data + "/settings.txt";
    const std::string dead = path + ".tmp-" + std::to_string(deadPid()) + "-Ab12Cd";
    const std::string running = path + ".tmp-" + std::to_string(::getppid()) + "-Ef34Gh";
    ASSERT_EQ(::symlink("../elsewhere/victim.txt", (path + ".tmp").c_str()), 0);
    ASSERT_EQ(::symlink("../elsewhere/victim.txt", dead.c_str()), 0);
    ASSERT_TRUE(writeFile(running, "another process's save"));

    rs::testing::LogCapture log;
    {
        FileSettings s(path);
        s.setInt(kBest, 12);
        ASSERT_TRUE(s.flush());
        s.setInt(kBest, 13);
        ASSERT_TRUE(s.flush());
    }
    EXPECT_EQ(readFile(victim), "precious\n");
    EXPECT_FALSE(isLink(path));
    EXPECT_EQ(FileSettings(path).getInt(kBest), 13);
    // The planted links are gone, the running save's file is not, and nothing else is left.
    EXPECT_EQ(folder.list(), (std::vector<std::string>{"data", "elsewhere"}));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"settings.txt", running.substr(data.size() + 1)}));
    EXPECT_TRUE(log.lines().empty());
}

// A settings file kept elsewhere through a link is read through it, saved atomically in its
// target's folder, and the link stays.
TEST(SettingsFileLinks, ASettingsFileThatIsALinkIsSavedThroughItAndStaysALink) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // name in data -> target
        const char* target;                                      // the file that holds the save
        bool exists;
    };
    const Case cases[] = {
        {"a relative link",
         {{"settings.txt", "../dotfiles/rowshift.txt"}},
         "dotfiles/rowshift.txt",
         true},
        {"a link to a link",
         {{"settings.txt", "hop"}, {"hop", "../dotfiles/rowshift.txt"}},
         "dotfiles/rowshift.txt",
         true},
        {"a link to a file not made yet",
         {{"settings.txt", "../dotfiles/new.txt"}},
         "dotfiles/new.txt",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string data = folder.file("data");
        const std::string dotfiles = folder.file("dotfiles");
        ASSERT_EQ(::mkdir(data.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(dotfiles.c_str(), 0755), 0);
        const std::string target = folder.file(c.target);
        if (c.exists) {
            ASSERT_TRUE(writeFile(target, "LEVEL_HSCORE_KEY=40\nLOOP_HS_KEY=1\n"));
        }
        for (const auto& [name, to] : c.links) {
            ASSERT_EQ(::symlink(to.c_str(), (data + "/" + name).c_str()), 0);
        }
        const std::string path = data + "/settings.txt";
        rs::testing::LogCapture log;
        {
            FileSettings s(path);
            EXPECT_EQ(s.getInt(kBest), c.exists ? 40 : 0);
            s.setInt(kBest, 41);
            ASSERT_TRUE(s.flush());
        }
        EXPECT_TRUE(log.lines().empty());
        for (const auto& [name, to] : c.links) EXPECT_TRUE(isLink(data + "/" + name)) << name;
        const FileSettings again(path);
        EXPECT_EQ(again.getInt(kBest), 41);
        EXPECT_EQ(again.getInt(kSolved), c.exists ? 1 : 0);
        EXPECT_NE(readFile(target).find("LEVEL_HSCORE_KEY=41\n"), std::string::npos);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dotfiles),
                                std::filesystem::directory_iterator()),
                  1)
            << "a temporary file was left beside the target";
    }
}

// A file just under the limit, mostly keys of other programs: a save that would grow it past
// the limit leaves foreign keys out, so the next start still reads the game's values.
TEST(SettingsFileSize, ASaveNeverWritesAFileThatTheNextStartRefuses) {
    TempFolder folder;
    const std::string path = folder.file("settings.txt");
    std::string text = "LEVEL_HSCORE_KEY=7\nLOOP_HS_KEY=0\n";
    for (int k = 0; text.size() + 40 < FileSettings::kMaxFileBytes; ++k) {
        text += "FOREIGN_" + std::to_string(k) + "=1\n";
    }
    ASSERT_TRUE(writeFile(path, text));
    {
        FileSettings s(path);
        ASSERT_EQ(s.getInt(kBest), 7);
        ASSERT_EQ(s.getInt(kSolved), 0);
        // As the game plays: the best grows by digits, a solve is stored.
        s.setInt(kBest, 1234567890);
        s.setInt(kSolved, 1);
        s.setInt("NEW_KEY_OF_THE_GAME", 5);
        rs::testing::LogCapture log;
        ASSERT_TRUE(s.flush());
        EXPECT_EQ(log.count("left out"), 1);
    }
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_LE(static_cast<std::size_t>(st.st_size), FileSettings::kMaxFileBytes);
    rs::testing::LogCapture log;
    const FileSettings again(path);
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0].message;
    EXPECT_EQ(again.getInt(kBest), 1234567890);
    EXPECT_EQ(again.getInt(kSolved), 1);
    EXPECT_EQ(again.getInt("NEW_KEY_OF_THE_GAME"), 5);
    EXPECT_EQ(again.getInt("FOREIGN_0"), 1) << "more foreign keys were dropped than needed";
}

// One damaged line costs only itself: the good values stay, one warning names the line, and a
// copy of the damaged file is kept aside.
TEST(SettingsFileDamage, OneDamagedLineKeepsEveryGoodLine) {
    const char* const kJunk[] = {
        "this line is damaged",    "LEVEL_HSCORE_KEY=12abc",           "=5",
        "\x01\x02\xff\xfe binary", "LOOP_HS_KEY=99999999999999999999",
    };
    for (const char* junk : kJunk) {
        SCOPED_TRACE(junk);
        TempFolder folder;
        const std::string path = folder.file("settings.txt");
        const std::string text = std::string("LEVEL_HSCORE_KEY=77\n") + junk + "\nLOOP_HS_KEY=1\n";
        ASSERT_TRUE(writeFile(path, text));
        rs::testing::LogCapture log;
        FileSettings s(path);
        EXPECT_EQ(s.getInt(kBest), 77);
        EXPECT_EQ(s.getInt(kSolved), 1);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, LogLevel::Warn);
        EXPECT_EQ(log.count("line 2"), 1) << log.lines()[0].message;
        ASSERT_FALSE(s.keptAsidePath().empty());
        EXPECT_EQ(readFile(s.keptAsidePath()), text);
        // Until the next save the file stays as it was; the save writes the good values.
        EXPECT_EQ(readFile(path), text);
        s.setInt(kBest, 78);
        ASSERT_TRUE(s.flush());
        log.clear();
        const FileSettings again(path);
        EXPECT_TRUE(log.lines().empty());
        EXPECT_EQ(again.getInt(kBest), 78);
        EXPECT_EQ(again.getInt(kSolved), 1);
    }
}

}  // namespace
}  // namespace rs::reliability
