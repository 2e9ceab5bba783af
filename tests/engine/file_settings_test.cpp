// The settings file: human-readable, crash-safe saves, and corrupt files kept aside.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "engine/file_settings.h"
#include "tests/support/files.h"
#include "tests/support/harness.h"

namespace rs {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

TEST(FileSettings, ValuesSurviveARestart) {
    TempDir dir;
    {
        auto s = FileSettings::inFolder(dir.path());
        EXPECT_EQ(s->getInt("LEVEL_HSCORE_KEY", 0), 0);  // first run: nothing stored
        s->setInt("LEVEL_HSCORE_KEY", 37);
        s->setInt("LOOP_HS_KEY", 1);
        s->setInt("NEGATIVE", -2147483647 - 1);
        EXPECT_TRUE(s->flush());
        s->setInt("LEVEL_HSCORE_KEY", 99);  // never flushed: a crash loses it
    }
    auto again = FileSettings::inFolder(dir.path());
    EXPECT_EQ(again->getInt("LEVEL_HSCORE_KEY", 0), 37);
    EXPECT_EQ(again->getInt("LOOP_HS_KEY", 0), 1);
    EXPECT_EQ(again->getInt("NEGATIVE", 0), -2147483647 - 1);
    EXPECT_EQ(again->getInt("NEVER_WRITTEN", 5), 5);
    // Readable by a person, and no temporary file left behind.
    const std::string text = readFile(dir.file("settings.txt"));
    EXPECT_NE(text.find("LEVEL_HSCORE_KEY=37\n"), std::string::npos);
    EXPECT_NE(text.find("LOOP_HS_KEY=1\n"), std::string::npos);
    EXPECT_EQ(dir.list(), std::vector<std::string>{"settings.txt"});
}

TEST(FileSettings, HandWrittenFileWithCommentsAndBlanksLoads) {
    TempDir dir;
    writeFile(dir.file("settings.txt"), "# mine\r\n\n  LEVEL_HSCORE_KEY = 12 \r\nLOOP_HS_KEY=1");
    testing::LogCapture log;
    auto s = FileSettings::inFolder(dir.path());
    EXPECT_EQ(s->getInt("LEVEL_HSCORE_KEY", 0), 12);
    EXPECT_EQ(s->getInt("LOOP_HS_KEY", 0), 1);
    EXPECT_TRUE(s->keptAsidePath().empty());
    EXPECT_EQ(log.lines().size(), 0u);
}

TEST(FileSettings, CorruptFileIsKeptAsideAndDefaultsUsed) {
    const std::vector<std::string> kCorrupt = {
        "this line is damaged\n",
        "LEVEL_HSCORE_KEY=12abc\n",
        "LEVEL_HSCORE_KEY=99999999999999999999\n",
        "=5\n",
        std::string("LEVEL_HSCORE_KEY=1\0\0\0", 21),  // zeros of a torn write
    };
    for (const std::string& content : kCorrupt) {
        SCOPED_TRACE(content);
        TempDir dir;
        writeFile(dir.file("settings.txt"), content);
        testing::LogCapture log;
        auto s = FileSettings::inFolder(dir.path());
        EXPECT_EQ(s->getInt("LEVEL_HSCORE_KEY", 0), 0);
        ASSERT_FALSE(s->keptAsidePath().empty());
        EXPECT_EQ(readFile(s->keptAsidePath()), content);  // never deleted
        EXPECT_FALSE(std::filesystem::exists(dir.file("settings.txt")));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, LogLevel::Warn);
        EXPECT_NE(log.lines()[0].message.find(dir.file("settings.txt")), std::string::npos);
        EXPECT_NE(log.lines()[0].message.find(s->keptAsidePath()), std::string::npos);
        // The store works on: the next save writes a fresh file beside the kept one.
        s->setInt("LEVEL_HSCORE_KEY", 3);
        EXPECT_TRUE(s->flush());
        EXPECT_EQ(FileSettings::inFolder(dir.path())->getInt("LEVEL_HSCORE_KEY", 0), 3);
        EXPECT_EQ(dir.list().size(), 2u);
    }
}

TEST(FileSettings, KeptAsideFilesNeverReplaceEachOther) {
    TempDir dir;
    std::vector<std::string> kept;
    for (int i = 0; i < 3; ++i) {
        writeFile(dir.file("settings.txt"), "garbage " + std::to_string(i));
        testing::LogCapture log;
        kept.push_back(FileSettings::inFolder(dir.path())->keptAsidePath());
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(readFile(kept[i]), "garbage " + std::to_string(i));
}

TEST(FileSettings, UnreadableFileIsKeptAside) {
    TempDir dir;
    // A folder where the file should be cannot be read as one.
    std::filesystem::create_directory(dir.file("settings.txt"));
    testing::LogCapture log;
    auto s = FileSettings::inFolder(dir.path());
    EXPECT_EQ(s->getInt("LEVEL_HSCORE_KEY", 7), 7);
    EXPECT_FALSE(s->keptAsidePath().empty());
    EXPECT_TRUE(std::filesystem::is_directory(s->keptAsidePath()));
    EXPECT_EQ(log.count(dir.file("settings.txt")), 1);
    s->setInt("LEVEL_HSCORE_KEY", 1);
    EXPECT_TRUE(s->flush());
}

TEST(FileSettings, FailedSaveIsReportedAndLeavesTheOldFile) {
    TempDir dir;
    const std::string folder = dir.file("data");
    std::filesystem::create_directory(folder);
    auto s = FileSettings::inFolder(folder);
    s->setInt("LEVEL_HSCORE_KEY", 5);
    ASSERT_TRUE(s->flush());
    const std::string before = readFile(folder + "/settings.txt");
    if (::geteuid() != 0) {
        // A folder that cannot be written to (root writes anyway, so this part needs a user).
        ::chmod(folder.c_str(), 0500);
        testing::LogCapture log;
        s->setInt("LEVEL_HSCORE_KEY", 6);
        EXPECT_FALSE(s->flush());
        EXPECT_EQ(log.count("cannot save settings"), 1);
        ::chmod(folder.c_str(), 0700);
        EXPECT_EQ(readFile(folder + "/settings.txt"), before);
    }
    // A folder that is gone.
    std::filesystem::remove_all(folder);
    testing::LogCapture log;
    EXPECT_FALSE(s->flush());
    EXPECT_EQ(log.count("cannot save settings"), 1);
}

TEST(FileSettings, KeysThatCouldNotBeReadBackAreRefused) {
    TempDir dir;
    testing::LogCapture log;
    auto s = FileSettings::inFolder(dir.path());
    for (const char* key : {"", "A=B", "A B", "#A", "A\nB"}) {
        s->setInt(key, 1);
        EXPECT_EQ(s->getInt(key, 0), 0) << key;
    }
    EXPECT_EQ(log.count("refused settings key"), 5);
    EXPECT_TRUE(s->flush());
    auto again = FileSettings::inFolder(dir.path());
    EXPECT_TRUE(again->keptAsidePath().empty());
}

// The frame loop keeps changing and flushing values while the store's thread saves them: what
// is on disk after the last wait is the newest of each, and nothing tears (ThreadSanitizer
// runs this in tools/test).
TEST(FileSettings, TheWriterThreadSavesWhileTheLoopKeepsChangingValues) {
    TempDir dir;
    {
        auto s = FileSettings::inFolder(dir.path());
        s->writeInBackground();
        for (int i = 1; i <= 200; ++i) {
            s->setInt("LEVEL_HSCORE_KEY", i);
            s->setInt("LOOP_HS_KEY", i % 2);
            EXPECT_EQ(s->getInt("LEVEL_HSCORE_KEY", 0), i);
            s->flush();
            if (i % 50 == 0) {
                EXPECT_TRUE(s->waitForWrites()) << i;
            }
        }
        s->setInt("LEVEL_HSCORE_KEY", 1234);
        s->flush();
        EXPECT_TRUE(s->waitForWrites());
    }
    auto again = FileSettings::inFolder(dir.path());
    EXPECT_EQ(again->getInt("LEVEL_HSCORE_KEY", 0), 1234);
    EXPECT_EQ(again->getInt("LOOP_HS_KEY", 5), 0);
    EXPECT_EQ(dir.list(), std::vector<std::string>{"settings.txt"});
}

}  // namespace
}  // namespace rs
