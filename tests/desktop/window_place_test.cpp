// The window's place between runs: written, read back, and not used when it is damaged, no
// longer on any screen, or something else than a file.

#include "desktop/window_place.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "tests/desktop/test_util.h"

namespace rs::desktop {
namespace {

TEST(WindowPlaceTest, WrittenAndReadBackAtTheSameFramePlace) {
    testing::TempDir dir;
    const std::string file = windowPlaceFile(dir.path());
    EXPECT_EQ(file, dir.path() + "/window.txt");
    const KeptPlace first = readWindowPlace(file);  // the first run
    EXPECT_EQ(first.place, std::nullopt);
    EXPECT_EQ(first.why, "");
    EXPECT_TRUE(first.replaceable);

    const struct {
        const char* name;
        WindowPlace place;
        int frameX;
        int frameY;
    } cases[] = {
        {"no frame", {100, 80, 600, 1066, 0, 0}, 100, 80},
        {"a title bar and a thin edge", {676, 72, 540, 960, 1, 20}, 675, 52},
        {"on a screen left of the main one", {-1200, 35, 540, 960, 4, 30}, -1204, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeWindowPlace(file, c.place));
        const KeptPlace kept = readWindowPlace(file);
        ASSERT_TRUE(kept.place.has_value()) << kept.why;
        EXPECT_EQ(*kept.place, c.place);
        EXPECT_EQ(kept.place->frameX(), c.frameX);
        EXPECT_EQ(kept.place->frameY(), c.frameY);
    }
    // Only the place file, whole: no half-written file is left beside it.
    EXPECT_EQ(dir.list(), std::vector<std::string>{"window.txt"});

    // A file written before the frame was kept: a window without one.
    testing::writeFile(file, "rowshift window 1\nx=10\ny=20\nwidth=540\nheight=960\n");
    EXPECT_EQ(readWindowPlace(file).place, (WindowPlace{10, 20, 540, 960, 0, 0}));

    // A folder that cannot take it: false with the reason, nothing thrown.
    std::string why;
    EXPECT_FALSE(writeWindowPlace(dir.file("no-such-folder/window.txt"), cases[0].place, &why));
    EXPECT_NE(why.find("open"), std::string::npos) << why;
}

// An X11 window manager puts a new window's frame where the window asks to be. Asked at the
// frame's corner, the window comes back where it was closed, and a run that moved nothing
// leaves the file as it was, restart after restart.
TEST(WindowPlaceTest, RestartsThatMoveNothingLeaveTheFileAsItWas) {
    testing::TempDir dir;
    const std::string file = windowPlaceFile(dir.path());
    const int left = 1;  // openbox's frame
    const int top = 20;
    ASSERT_TRUE(writeWindowPlace(file, {675, 52, 540, 960, left, top}));
    const std::string written = testing::readFile(file);
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        const KeptPlace kept = readWindowPlace(file);
        ASSERT_TRUE(kept.place.has_value()) << kept.why;
        // Where the window manager shows it: its frame at the corner asked for.
        const WindowPlace shown{kept.place->frameX() + left,
                                kept.place->frameY() + top,
                                kept.place->width,
                                kept.place->height,
                                left,
                                top};
        ASSERT_TRUE(writeWindowPlace(file, shown));
        EXPECT_EQ(testing::readFile(file), written);
    }
}

// Whatever holds the file's name or the old temporary name ("window.txt.new"): the start never
// waits for it, no file is written through a link planted at a temporary name, a FIFO or a
// socket is left as it is, and a window file that is a link is kept through it.
TEST(WindowPlaceTest, LinksFifosAndSocketsAtTheFilesNames) {
    const WindowPlace place{100, 80, 540, 960, 1, 20};
    enum class Put { LinkToPrecious, LinkToNewFile, LinkToFifo, LinkLoop, Fifo, Socket };
    const struct {
        const char* name;
        const char* at;  // the name in the data folder
        Put put;
        bool readable;     // the place is read back from the window file afterwards
        bool replaceable;  // as readWindowPlace sees the window file at start
    } cases[] = {
        {"a link at the old temporary name", "window.txt.new", Put::LinkToPrecious, true, true},
        {"a FIFO at the old temporary name", "window.txt.new", Put::Fifo, true, true},
        {"a FIFO at the window file", "window.txt", Put::Fifo, false, false},
        {"a socket at the window file", "window.txt", Put::Socket, false, false},
        {"a link from the window file to a FIFO", "window.txt", Put::LinkToFifo, false, false},
        {"a link from the window file to a loop", "window.txt", Put::LinkLoop, false, true},
        {"a link from the window file to a file", "window.txt", Put::LinkToPrecious, true, true},
        {"a link from the window file to none yet", "window.txt", Put::LinkToNewFile, true, true},
    };
    // A FIFO that nothing writes to would hold a blocking open forever: fail instead of hanging.
    ::alarm(60);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        const std::string data = dir.file("data");
        const std::string elsewhere = dir.file("elsewhere");
        ASSERT_EQ(::mkdir(data.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(elsewhere.c_str(), 0755), 0);
        const std::string precious = elsewhere + "/precious.txt";
        const std::string fifo = elsewhere + "/fifo";
        testing::writeFile(precious, "precious\n");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
        const std::string at = data + "/" + c.at;
        int socketFd = -1;
        switch (c.put) {
            case Put::LinkToPrecious:
                ASSERT_EQ(::symlink("../elsewhere/precious.txt", at.c_str()), 0);
                break;
            case Put::LinkToNewFile:
                ASSERT_EQ(::symlink("../elsewhere/new.txt", at.c_str()), 0);
                break;
            case Put::LinkToFifo:
                ASSERT_EQ(::symlink("../elsewhere/fifo", at.c_str()), 0);
                break;
            case Put::LinkLoop:
                ASSERT_EQ(::symlink("window.txt", at.c_str()), 0);
                break;
            case Put::Fifo:
                ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0);
                break;
            case Put::Socket: {
                socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                ASSERT_GE(socketFd, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                ASSERT_LT(at.size(), sizeof address.sun_path);
                std::strcpy(address.sun_path, at.c_str());
                ASSERT_EQ(
                    ::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address),
                    0);
                break;
            }
        }
        const std::string file = windowPlaceFile(data);
        const bool linkedToPrecious =
            c.put == Put::LinkToPrecious && std::string(c.at) == "window.txt";
        const KeptPlace kept = readWindowPlace(file);
        EXPECT_EQ(kept.replaceable, c.replaceable) << kept.why;
        EXPECT_EQ(kept.place, std::nullopt);
        if (!c.replaceable) {
            EXPECT_EQ(kept.why, "not a regular file");
        }

        std::string why;
        const bool written = writeWindowPlace(file, place, &why);
        EXPECT_EQ(written, c.readable) << why;
        const KeptPlace after = readWindowPlace(file);
        EXPECT_EQ(after.place.has_value(), c.readable) << after.why;
        if (c.readable) {
            EXPECT_EQ(*after.place, place);
        }

        // What was planted is still what it was.
        struct stat st;
        const bool present = ::lstat(at.c_str(), &st) == 0;
        EXPECT_TRUE(present);
        const bool isLink = present && S_ISLNK(st.st_mode);
        const bool isFifo = present && S_ISFIFO(st.st_mode);
        const bool isSocket = present && S_ISSOCK(st.st_mode);
        EXPECT_EQ(isLink, c.put != Put::Fifo && c.put != Put::Socket);
        EXPECT_EQ(isFifo, c.put == Put::Fifo);
        EXPECT_EQ(isSocket, c.put == Put::Socket);
        ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        // The file behind a link is written only when the link is the window file itself.
        EXPECT_EQ(testing::readFile(precious) == "precious\n", !linkedToPrecious);
        if (c.put == Put::LinkToNewFile) {
            EXPECT_TRUE(std::filesystem::exists(elsewhere + "/new.txt"));
        }
        // Nothing of the write is left beside the file or its link's target.
        for (const std::string& folder : {data, elsewhere}) {
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
                    << entry.path();
            }
        }
        if (socketFd >= 0) ::close(socketFd);
    }
    ::alarm(0);
}

TEST(WindowPlaceTest, ADamagedFileIsNotUsed) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"another file", "LEVEL_HSCORE_KEY=12\n"},
        {"cut short", "rowshift window 1\nx=10\ny=20\nwidth=540\n"},
        {"not a number", "rowshift window 1\nx=10\ny=twenty\nwidth=540\nheight=960\n"},
        {"a number too large", "rowshift window 1\nx=10\ny=20\nwidth=99999999999\nheight=960\n"},
        {"a key twice", "rowshift window 1\nx=10\ny=20\nx=30\nwidth=540\nheight=960\n"},
        {"an unknown key", "rowshift window 1\nx=10\ny=20\nwidth=540\nheight=960\nz=1\n"},
        {"no size", "rowshift window 1\nx=10\ny=20\nwidth=0\nheight=960\n"},
        {"negative size", "rowshift window 1\nx=10\ny=20\nwidth=540\nheight=-960\n"},
        {"far away", "rowshift window 1\nx=10\ny=2000000000\nwidth=540\nheight=960\n"},
        {"a frame no window has",
         "rowshift window 1\nx=10\ny=20\nwidth=540\nheight=960\nborder-top=-20\n"},
        {"garbage", std::string("rowshift window 1\n\0\xff\x01=", 23)},
        {"huge", "rowshift window 1\n" + std::string(10000, '\n')},
    };
    testing::TempDir dir;
    const std::string file = windowPlaceFile(dir.path());
    for (const auto& c : cases) {
        testing::writeFile(file, c.text);
        const KeptPlace kept = readWindowPlace(file);
        EXPECT_EQ(kept.place, std::nullopt) << c.name;
        EXPECT_FALSE(kept.why.empty()) << c.name;
        EXPECT_TRUE(kept.replaceable) << c.name;  // the next save puts a good file there
    }
    // A folder where the file should be: not read, and never replaced.
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    const KeptPlace folder = readWindowPlace(file);
    EXPECT_EQ(folder.place, std::nullopt);
    EXPECT_FALSE(folder.replaceable);
}

TEST(WindowPlaceTest, APlaceOffEveryScreenIsNotUsed) {
    // A 1920 x 1080 screen with a 1366 x 768 one to its right, their tops level.
    const std::vector<ScreenArea> two = {{0, 0, 1920, 1080}, {1920, 0, 1366, 768}};
    const std::vector<ScreenArea> one = {two[0]};
    const struct {
        const char* name;
        WindowPlace place;
        bool onTwo;
        bool onOne;
    } cases[] = {
        {"inside the first", {100, 50, 540, 960}, true, true},
        {"on the second", {2200, 40, 400, 700}, true, false},
        {"across both", {1700, 40, 540, 700}, true, true},
        {"mostly off the right edge, its left end still grabbable",
         {1830, 40, 540, 700},
         true,
         true},
        {"only a sliver on the left edge", {-500, 40, 540, 700}, false, false},
        {"its top above every screen", {100, -200, 540, 960}, false, false},
        {"its top below the second", {2000, 900, 400, 300}, false, false},
        {"right of every screen", {3300, 40, 400, 700}, false, false},
        {"a small window, all on screen", {10, 10, 20, 20}, true, true},
        {"its drawing area on the screen, its title bar above it",
         {100, 10, 540, 960, 1, 30},
         false,
         false},
        {"its title bar just on the screen", {100, 30, 540, 960, 1, 30}, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(placeIsOnScreen(c.place, two), c.onTwo) << c.name;
        EXPECT_EQ(placeIsOnScreen(c.place, one), c.onOne) << c.name << " (the second unplugged)";
    }
    EXPECT_FALSE(placeIsOnScreen({100, 50, 540, 960}, {}));
}

}  // namespace
}  // namespace rs::desktop
