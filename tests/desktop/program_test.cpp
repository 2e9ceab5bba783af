// The real `rowshift` program, run headless: flags, scripts, `state`, screenshots and the
// settings file across runs.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "json_read.h"
#include "test_util.h"

// Each test starts the built program as a child process in a fresh temporary folder and judges it
// by exit code, output text and the files it leaves. rowshift() is the one launcher: it feeds
// standard input from a file, waits for the exit, then parses each output line as JSON, so tests
// can index into the printed states. Most game tests build a text script from at() coordinates or
// key names and pass it through scripted(). A temporary folder carries the settings from one run
// to the next, so tests of stored values reuse one folder and tests of equality take separate
// ones.
extern char** environ;

namespace rs {
namespace {

using testing::Json;
using testing::TempDir;

// What one run left behind. A code of -1 means the program never started; a program killed by a
// signal shows as 128 plus the signal number, for example 134 for signal 6.
struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
    // Kept in printing order, so states[0] belongs to the first `state` command of the script.
    std::vector<Json> states;  // the JSON lines of stdout
    // Turns false at the first output line that does not parse, and stays true for empty output.
    // Check it, or the number of states, before trusting an index.
    bool allJson = true;
};

// Changes to the inherited environment. A name in `set` replaces an inherited value, so it need
// not be listed in `unset` as well.
struct RunEnv {
    std::vector<std::string> unset;
    std::vector<std::string> set;  // NAME=value
};

// Runs the program to its end and returns only after it has exited. The standard streams go
// through files in `dir`, so long output cannot fill a pipe and stall the child while the parent
// waits. A second run in the same folder overwrites the stream files but finds the data folder of
// the first.
Outcome rowshift(const TempDir& dir, const std::vector<std::string>& args,
                 const std::string& input = "", const RunEnv& env = {}) {
    const std::string inPath = dir.file(".stdin");
    const std::string outPath = dir.file(".stdout");
    const std::string errPath = dir.file(".stderr");
    testing::writeFile(inPath, input);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 0, 1 and 2 are replaced in the child only; the output files are truncated, so
    // nothing of an earlier run in the same folder is read as this run's.
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Relative paths given to the program, such as "out.png" for a screenshot, therefore land in
    // the test's own folder.
    posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool drop = false;
        // An inherited entry is dropped when its name is unset or about to be set. Without the
        // second check a name could stand twice in the block, and which value the child sees would
        // depend on how it searches.
        for (const std::string& u : env.unset) drop = drop || u == name;
        for (const std::string& s : env.set) drop = drop || s.substr(0, s.find('=')) == name;
        if (!drop) envStrings.push_back(entry);
    }
    for (const std::string& s : env.set) envStrings.push_back(s);
    // The pointers are taken only once envStrings is complete: a later push_back could move the
    // strings and leave them dangling. Both this array and argv must end in a null pointer.
    std::vector<char*> envp;
    for (std::string& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings{ROWSHIFT_BINARY};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : argStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    Outcome run;
    pid_t pid = 0;
    // posix_spawn returns its error number instead of setting errno, which is why strerror gets rc
    // below.
    const int rc = posix_spawn(&pid, ROWSHIFT_BINARY, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << ROWSHIFT_BINARY << ": " << std::strerror(rc);
        return run;
    }
    int status = 0;
    // A signal that interrupts the wait is no result; the call is repeated until the child's
    // status is in hand.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = testing::readFile(outPath);
    run.err = testing::readFile(errPath);
    std::istringstream lines(run.out);
    // Plain text such as the help is split here too; it merely yields no states and clears
    // allJson.
    for (std::string line; std::getline(lines, line);) {
        Json j;
        if (Json::parse(line, j)) {
            run.states.push_back(std::move(j));
        } else {
            run.allJson = false;
        }
    }
    return run;
}

/// Flags for a headless run in `dir` with its own data folder and a script file.
std::vector<std::string> scripted(const TempDir& dir, const std::string& script,
                                  std::vector<std::string> more = {}) {
    // The script always has the same name, so a second call with the same folder replaces the
    // first script. With two runs in one folder, finish the first before building the second.
    testing::writeFile(dir.file("script.txt"), script);
    std::vector<std::string> args{"--headless", "--data-dir", dir.file("data"), "--script",
                                  dir.file("script.txt")};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

/// The surface pixel (1080 x 1920, origin top left) of a design point of the 768 x 1024 grid.
std::string at(float x, float y) {
    // 0.75 is the horizontal design scale (768 units become 576) and 1.875 the surface pixels per
    // unit (1024 units become 1920). For x = 384 this gives 384 * 0.75 * 1.875 = 540, the middle
    // of the width.
    const float px = x * 0.75f * 1.875f;
    // Design y grows upward and surface y downward, hence the subtraction: y = 400 gives 1920 -
    // 750 = 1170.
    const float py = 1920.0f - y * 1.875f;
    return std::to_string(px) + " " + std::to_string(py);
}

// Looks for each word anywhere in the help, so layout and order are free to change here. The
// README comparison further down is the test that depends on the column layout.
TEST(Program, HelpListsFlagsAndCommands) {
    TempDir dir;
    const Outcome r = rowshift(dir, {"--help"});
    EXPECT_EQ(r.code, 0);
    for (const char* word :
         {"--size WxH", "--zoom", "--assets", "--data-dir", "--log-level", "--headless", "--frames",
          "--script", "--screenshot", "--renderer", "scale-view", "state", "quit"}) {
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
    }
}

TEST(Program, VersionIsOneLine) {
    TempDir dir;
    const Outcome r = rowshift(dir, {"--version"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "rowshift " ROWSHIFT_VERSION "\n");
    EXPECT_EQ(r.err, "");
    // The flag takes no value: giving it one is a command line error, not something to ignore.
    EXPECT_EQ(rowshift(dir, {"--version=1"}).code, 2);
}

// Strips spaces only; tabs and other white space stay. A string of nothing but spaces becomes
// empty.
std::string trimmed(std::string s) {
    const auto first = s.find_first_not_of(' ');
    const auto last = s.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

// Returns at least one part, even for an empty string, so callers may read the first element
// unchecked. Separators side by side give an empty part between them. `by` must not be empty, or
// the search would never advance.
std::vector<std::string> splitOn(const std::string& s, const std::string& by) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = s.find(by, from)) != std::string::npos; from = at + by.size()) {
        parts.push_back(trimmed(s.substr(from, at - from)));
    }
    parts.push_back(trimmed(s.substr(from)));
    return parts;
}

/// The rows of the Markdown table whose header line is `header`, as their cells.
std::vector<std::vector<std::string>> markdownTable(const std::string& text,
                                                    const std::string& header) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    std::string line;
    // If the header is missing the stream runs out here and the result is empty. The match is
    // exact, so a change of spacing in the header counts as missing.
    while (std::getline(lines, line) && line != header) {
    }
    std::getline(lines, line);  // |---|---|
    while (std::getline(lines, line) && line.rfind('|', 0) == 0) {
        // The outer bars are cut off before splitting, so "| `--zoom` | text |" gives two cells
        // and no empty ones at the ends. Splitting on a bar with spaces around it leaves a bare
        // bar inside a cell alone.
        std::vector<std::string> cells = splitOn(line.substr(1, line.size() - 2), " | ");
        rows.push_back(std::move(cells));
    }
    return rows;
}

/// A block of --help rows after the line `title`: each row's first column (what is described)
/// and its text, continuation lines included.
std::vector<std::pair<std::string, std::string>> helpRows(const std::string& help,
                                                          const std::string& title) {
    std::vector<std::pair<std::string, std::string>> rows;
    std::istringstream lines(help);
    std::string line;
    while (std::getline(lines, line) && line != title) {
    }
    // The column at which the descriptions begin, counted from 0. The help's layout must keep to
    // it, or continuation lines would be taken for new rows.
    constexpr std::size_t kColumn = 24;
    // The block ends at the first line without a two-space indent, such as a blank line or the
    // next title.
    while (std::getline(lines, line) && line.rfind("  ", 0) == 0) {
        // Nothing stands in the first column, so this line continues the text of the row above.
        // With no row yet there is nothing to extend, and the line falls through to the other
        // cases.
        if (line.find_first_not_of(' ') >= kColumn && !rows.empty()) {
            rows.back().second += " " + trimmed(line);
        } else if (line.size() > kColumn && line[kColumn - 1] == ' ') {
            rows.emplace_back(trimmed(line.substr(0, kColumn)), trimmed(line.substr(kColumn)));
        } else {
            // Wider than its column: what is described stands alone, or (a flag and its
            // value) runs into its text.
            rows.emplace_back(trimmed(line), "");
        }
    }
    return rows;
}

/// A flag as both tables are compared by: its names in order, then its value's ("--help -h",
/// "--size WxH").
std::string flagKey(std::vector<std::string> names, const std::string& value) {
    // Sorting makes the order in which a table lists the names irrelevant: "-h" and "--help" give
    // "--help -h" either way, because '-' sorts before 'h'.
    std::sort(names.begin(), names.end());
    std::string key;
    for (const std::string& name : names) key += name + " ";
    return trimmed(key + value);
}

/// Figures in a text: "1536", "1080x1920", "1/60", "10s".
std::vector<std::string> figures(const std::string& text) {
    std::vector<std::string> out;
    // The separators need a digit after them, so "1/60" stays one figure while the full stop in
    // "up to 10." is left off.
    const std::regex figure("[0-9]+([x/.][0-9]+)*s?");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), figure);
         it != std::sregex_iterator(); ++it) {
        out.push_back(it->str());
    }
    return out;
}

// The README's tables of flags and of the window's keys say what --help says: the same flags
// with the same values, every figure (a default, a frame time) the help gives, the same keys.
TEST(Program, TheReadmeTablesAgreeWithTheHelp) {
    TempDir dir;
    const Outcome r = rowshift(dir, {"--help"});
    ASSERT_EQ(r.code, 0);
    const std::string readme = testing::readFile(std::string(ROWSHIFT_SOURCE_DIR) + "/README.md");

    // Flags: "--size WxH" in --help, "`--size WxH`" (or "`--help`, `-h`") in the README.
    std::map<std::string, std::string> helpFlags;  // "--size WxH" -> its text
    // Group 1 is the run of names up to the first space, group 3 an optional value that begins
    // with a capital, in brackets or not, and group 5 whatever text ran on behind them. "--size
    // WxH" gives "--size", "WxH" and nothing. As group 1 holds no space, several names must be
    // joined by bare commas.
    const std::regex flagAndValue("^(-[^ ]+)( (\\[?[A-Z][A-Za-z.]*\\]?))?( (.*))?$");
    for (const auto& [what, text] : helpRows(r.out, "Options:")) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(what, m, flagAndValue)) << what;
        // Text that did not fit its column (group 5) is joined to the continuation lines, so its
        // figures are compared as well.
        helpFlags[flagKey(splitOn(m[1].str(), ","), m[3].str())] = m[5].str() + " " + text;
    }
    std::map<std::string, std::string> readmeFlags;
    const std::regex quoted("`([^`]*)`");
    for (const auto& row : markdownTable(readme, "| flag | meaning |")) {
        ASSERT_EQ(row.size(), 2u) << row.front();
        std::vector<std::string> names;
        std::string value;
        // Each quoted piece of the first cell is one name, perhaps followed by its value:
        // "`--help`, `-h`" gives two names and no value, "`--size WxH`" gives one name and "WxH".
        for (auto it = std::sregex_iterator(row[0].begin(), row[0].end(), quoted);
             it != std::sregex_iterator(); ++it) {
            const std::vector<std::string> words = splitOn((*it)[1].str(), " ");
            names.push_back(words[0]);
            if (words.size() > 1) value = words[1];
        }
        readmeFlags[flagKey(std::move(names), value)] = row[1];
    }
    // The maps are ordered by key, so the two lists compare equal whatever order the tables are
    // in, and a failure prints both sets in full.
    std::vector<std::string> inHelp;
    std::vector<std::string> inReadme;
    for (const auto& flag : helpFlags) inHelp.push_back(flag.first);
    for (const auto& flag : readmeFlags) inReadme.push_back(flag.first);
    EXPECT_EQ(inReadme, inHelp);
    for (const auto& [flag, text] : helpFlags) {
        const auto row = readmeFlags.find(flag);
        // A flag missing from the README has already failed the comparison of the lists; there is
        // no row to search for figures.
        if (row == readmeFlags.end()) continue;
        const std::vector<std::string> said = figures(row->second);
        // The check runs one way: each figure in the help must appear in the README, which may
        // give further figures of its own.
        for (const std::string& figure : figures(text)) {
            EXPECT_TRUE(std::find(said.begin(), said.end(), figure) != said.end())
                << flag << ": --help says " << figure << ", the README: " << row->second;
        }
    }

    // Keys: the same ones, row by row.
    std::vector<std::vector<std::string>> helpKeys;
    for (const auto& [what, text] : helpRows(r.out, "In the window:")) {
        helpKeys.push_back(splitOn(what, ", "));
    }
    std::vector<std::vector<std::string>> readmeKeys;
    for (const auto& row : markdownTable(readme, "| key | what it does |")) {
        readmeKeys.push_back(splitOn(row.front(), ", "));
    }
    // Two empty tables would be equal, so this catches a renamed title that makes helpRows find
    // nothing.
    EXPECT_FALSE(helpKeys.empty());
    // Unlike the flags, the keys are compared in order, both the rows and the keys within a row.
    EXPECT_EQ(readmeKeys, helpKeys);
}

// `tools/play` with flags that only print: they print and exit 0, with or without a display,
// and no tour is played. The script runs in a copy of its folder, its build and package steps
// stood in for, with the program built here.
TEST(Program, ToolsPlayPrintsTheVersionAndTheHelpWithOrWithoutADisplay) {
    TempDir dir;
    const std::string root = dir.file("root");
    for (const char* folder : {"/tools", "/stub", "/build/desktop", "/desktop"}) {
        std::filesystem::create_directories(root + folder);
    }
    std::filesystem::copy_file(std::string(ROWSHIFT_SOURCE_DIR) + "/tools/play",
                               root + "/tools/play");
    std::filesystem::copy_file(std::string(ROWSHIFT_SOURCE_DIR) + "/desktop/tour.txt",
                               root + "/desktop/tour.txt");
    // A shell function that does nothing takes the place of installing packages, and the cmake
    // stub below succeeds without building. The symlink then supplies the program at
    // build/desktop.
    testing::writeFile(root + "/tools/deps.sh", "rowshift_install_deps() { :; }\n");
    testing::writeFile(root + "/stub/cmake", "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(root + "/stub/cmake", std::filesystem::perms::owner_all);
    std::filesystem::create_symlink(ROWSHIFT_BINARY, root + "/build/desktop/rowshift");

    const struct {
        const char* flag;
        const char* display;  // nullptr: none
        const char* says;     // the start of standard output
    } cases[] = {
        {"--version", nullptr, "rowshift " ROWSHIFT_VERSION "\n"},
        {"--help", nullptr, "Usage: rowshift"},
        {"-h", nullptr, "Usage: rowshift"},
        {"--version", ":98", "rowshift " ROWSHIFT_VERSION "\n"},
        {"--help", ":98", "Usage: rowshift"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.flag) + (c.display ? " with a display" : " without one"));
        const std::string out = dir.file("out.txt");
        const std::string command =
            "cd '" + dir.path() + "' && env -u DISPLAY -u WAYLAND_DISPLAY " +
            (c.display ? std::string("DISPLAY=") + c.display + " " : std::string()) + "PATH='" +
            root + "/stub':\"$PATH\" bash '" + root + "/tools/play' " + c.flag + " > '" + out +
            "' 2>&1";
        const int status = std::system(command.c_str());
        // system() returns a wait status, not an exit code, so it must be unpacked before it is
        // compared with 0.
        ASSERT_TRUE(WIFEXITED(status));
        const std::string said = testing::readFile(out);
        EXPECT_EQ(WEXITSTATUS(status), 0) << said;
        // Standard error goes into the same file, so the expected text must come before any other
        // message from the script or the program.
        EXPECT_EQ(said.rfind(c.says, 0), 0u) << said;
        EXPECT_EQ(said.find("tour"), std::string::npos) << said;
        EXPECT_FALSE(std::filesystem::exists(root + "/out")) << "a tour was played";
    }
}

TEST(Program, BadCommandLineIsExitCode2) {
    TempDir dir;
    // The value is not of the form WxH. The message must name the flag at fault.
    const Outcome r = rowshift(dir, {"--size", "huge"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("--size"), std::string::npos);
}

TEST(Program, HeadlessScreenshotIsTheMenuOverItsBackground) {
    TempDir dir;
    const Outcome r = rowshift(dir, {"--headless", "--frames", "120", "--screenshot", "out.png",
                                     "--data-dir", dir.file("data")});
    ASSERT_EQ(r.code, 0) << r.err;
    int w = 0;
    int h = 0;
    Color4 c;
    ASSERT_TRUE(testing::pngPixel(dir.file("out.png"), 0, 0, c, &w, &h));
    EXPECT_EQ(w, 1080);
    EXPECT_EQ(h, 1920);
    // The background fills the surface: where nothing else is drawn, the screenshot shows the
    // picture's own pixel (768 x 1024 stretched to 1080 x 1920).
    const std::string background = std::string(ROWSHIFT_ASSET_DIR) + "/Mainscreen_BG.png";
    // Each surface point is scaled back to the picture with integer division: (900, 1000) becomes
    // (640, 533). The tolerance of 12 leaves room for the filtering of the stretched picture.
    for (const auto& [x, y] : {std::pair{900, 1000}, {150, 900}, {700, 1500}}) {
        Color4 expected;
        ASSERT_TRUE(testing::pngPixel(background, x * 768 / 1080, y * 1024 / 1920, expected));
        ASSERT_TRUE(testing::pngPixel(dir.file("out.png"), x, y, c));
        EXPECT_TRUE(testing::near(c, expected, 12)) << x << "," << y;
    }
    // And it is not only the background: the play button is drawn over it, at (384, 400).
    Color4 behind;
    // The design point (384, 400) is row 1024 - 400 = 624 of the picture and pixel (540, 1170) of
    // the surface. The difference must exceed 40, well beyond the 12 allowed above for mere
    // background.
    ASSERT_TRUE(testing::pngPixel(background, 384, 1024 - 400, behind));
    ASSERT_TRUE(testing::pngPixel(dir.file("out.png"), 540, 1170, c));
    EXPECT_FALSE(testing::near(c, behind, 40));
}

TEST(Program, ScriptDrivesTheMenuIntoAGameAndReadsState) {
    TempDir dir;
    // A tap needs a frame between `down` and `up` here. `state` itself advances nothing, so the
    // second state reads frame 101: 100 frames, then the one inside the tap.
    const Outcome r = rowshift(dir, scripted(dir,
                                             "# the play button, once it has slid in\n"
                                             "frames 100\n"
                                             "state\n"
                                             "down " +
                                                 at(384, 400) +
                                                 "\n"
                                                 "frames 1\n"
                                                 "up " +
                                                 at(384, 400) +
                                                 "\n"
                                                 "state\n"
                                                 "frames 60\n"
                                                 "state\n"
                                                 "# the first tap starts the game\n"
                                                 "down " +
                                                 at(384, 512) +
                                                 "\n"
                                                 "frames 1\n"
                                                 "up " +
                                                 at(384, 512) +
                                                 "\n"
                                                 "frames 1\n"
                                                 "state\n"
                                                 "quit\n"
                                                 "state\n"));
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_TRUE(r.allJson) << r.out;
    ASSERT_EQ(r.states.size(), 4u) << r.out;  // nothing after quit

    const Json& menu = r.states[0];
    EXPECT_EQ(menu["frame"].number, 100);
    EXPECT_EQ(menu["scene"].string, "menu");
    EXPECT_EQ(menu["MUSIC"].number, 1);
    EXPECT_EQ(menu["music"].string, "playing");
    EXPECT_EQ(menu["eDeviceScreenHeight"].number, 1920);
    EXPECT_EQ(menu["View_Factor"].number, 1);
    // 576 is 768 * 0.75, the same horizontal scale that at() uses.
    EXPECT_EQ(menu["visible"][0].number, 576);
    EXPECT_EQ(menu["visible"][1].number, 1024);
    EXPECT_TRUE(menu["menu"]["Menu_Active"].boolean);
    EXPECT_EQ(menu["menu"]["sound_picture"].string, "sound_on.png");
    // A state carries only the block of the scene it is in; during the transition the menu block
    // is gone too.
    EXPECT_FALSE(menu.has("puzzle"));

    const Json& fading = r.states[1];
    EXPECT_EQ(fading["frame"].number, 101);
    EXPECT_EQ(fading["scene"].string, "transition");
    EXPECT_EQ(fading["to"].string, "puzzle");
    ASSERT_EQ(fading["sounds"].array.size(), 1u);
    EXPECT_EQ(fading["sounds"][0].string, "Button.mp3");
    EXPECT_FALSE(fading.has("menu"));

    const Json& puzzle = r.states[2];
    EXPECT_EQ(puzzle["scene"].string, "puzzle");
    EXPECT_TRUE(puzzle["sounds"].array.empty());  // only the sounds since the last state
    const Json& p = puzzle["puzzle"];
    EXPECT_EQ(p["Game_State"].number, 1);
    // The board is dealt but the game waits for a first tap, which the last state shows as
    // started.
    EXPECT_EQ(p["Game_Started"].number, 0);
    EXPECT_EQ(p["Move_Count"].number, 0);
    EXPECT_EQ(p["Move_Label"].string, "0");
    EXPECT_EQ(p["Slot_Order"].array.size(), 25u);
    EXPECT_EQ(p["Slot_Empty"].array.size(), 39u);
    ASSERT_EQ(p["balls"].array.size(), 25u);
    EXPECT_EQ(p["balls"][0].array.size(), 2u);
    EXPECT_EQ(p["scale"][0].number, 0.75);
    EXPECT_EQ(p["scale"][1].number, 1);
    EXPECT_FALSE(p["result_panel"].boolean);

    EXPECT_EQ(r.states[3]["puzzle"]["Game_Started"].number, 1);
}

// Keyboard play of a solution printed by --solve: the ring is taken to each move's slot by the
// arrows and the move made with Shift and an arrow. `ring` is where the ring stands; slides
// carry it along.
std::string keysFor(const std::string& solution, int& slides) {
    std::string script;
    // The ring's place when the game starts. It must agree with the focus of 17 checked below: (3
    // - 1) * 7 + 3.
    int ringRow = 3;
    int ringPosition = 3;
    slides = 0;
    std::istringstream lines(solution);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        // A shift names no row, so the ring goes to row 3 of the parking column.
        int row = 3;
        int position = 0;
        std::string key;
        if (verb == "slide") {
            int direction = 0;
            words >> row >> position >> direction;
            key = direction < 0 ? "Shift+Left" : "Shift+Right";
            ++slides;
        } else if (verb == "shift") {
            std::string side;
            std::string way;
            words >> side >> way;
            position = side == "L" ? 0 : 6;
            key = way == "up" ? "Shift+Up" : "Shift+Down";
        } else {
            continue;
        }
        // At most one loop of each pair runs. For "slide 2 1 -1" from the start: one Up, two
        // Lefts, then Shift+Left, which leaves the ring at row 2, position 0.
        for (; ringRow < row; ++ringRow) script += "press Down\n";
        for (; ringRow > row; --ringRow) script += "press Up\n";
        for (; ringPosition < position; ++ringPosition) script += "press Right\n";
        for (; ringPosition > position; --ringPosition) script += "press Left\n";
        // 14 frames pass before the next key, so that one move is carried out before the next
        // begins.
        script += "press " + key + "\nframes 14\n";
        // The tracked position must follow the ring here; one missed step would send all later
        // keys to the wrong slots.
        if (verb == "slide") ringPosition += key == "Shift+Left" ? -1 : 1;
    }
    return script;
}

TEST(Program, DealOneIsSolvedFromTheKeyboardAlone) {
    TempDir dir;
    const Outcome solved = rowshift(dir, {"--solve", "1"});
    ASSERT_EQ(solved.code, 0) << solved.err;
    int slides = 0;
    const std::string moves = keysFor(solved.out, slides);
    // Without this, a solver output that keysFor does not recognise would give an empty script and
    // a confusing failure later.
    ASSERT_GT(slides, 0) << solved.out;
    const Outcome r =
        rowshift(dir, scripted(dir,
                               "frames 120\npress Enter\nframes 60\nstate\npress Enter\nframes 3\n"
                               "state\n" +
                                   moves + "frames 200\nstate\npress Enter\nframes 30\nstate\n"));
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.states.size(), 4u) << r.out;
    EXPECT_EQ(r.states[0]["scene"].string, "puzzle");
    EXPECT_TRUE(r.states[0]["focus"].isNull());
    EXPECT_EQ(r.states[1]["puzzle"]["Game_Started"].number, 1);
    EXPECT_EQ(r.states[1]["focus"].number, 17);
    const Json& end = r.states[2];
    EXPECT_EQ(end["puzzle"]["Game_State"].number, 1000);
    EXPECT_TRUE(end["puzzle"]["result_panel"].boolean);
    // The best a touch solve of the same moves leaves: one move a slide.
    EXPECT_EQ(end["puzzle"]["Move_Count"].number, slides);
    EXPECT_EQ(end["LEVEL_HSCORE"].number, slides);
    EXPECT_EQ(end["puzzle"]["Best_Label"].string, std::to_string(slides));
    EXPECT_TRUE(end["focus"].isNull());  // the panel covers the board
    // Enter on the panel plays again.
    EXPECT_FALSE(r.states[3]["puzzle"]["result_panel"].boolean);
    EXPECT_EQ(r.states[3]["puzzle"]["Game_Started"].number, 0);
}

TEST(Program, KeysByNameAndTheRingHidingAtATouch) {
    TempDir dir;
    const Outcome r =
        rowshift(dir, scripted(dir,
                               "frames 120\npress Enter\nframes 60\npress Space\nframes 3\n"
                               "press Shift+Up\npress Up\nframes 1\nstate\ndown " +
                                   at(384, 760) + "\nframes 1\nup " + at(384, 760) +
                                   "\nframes 1\nstate\npress Left\nframes 1\nstate\n"));
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.states.size(), 3u) << r.out;
    // Shift+Up on a board slot shifts nothing; Up moves the ring a row.
    EXPECT_EQ(r.states[0]["focus"].number, 10);
    EXPECT_EQ(r.states[0]["puzzle"]["Park_Left_Shift"].number, 2);
    EXPECT_TRUE(r.states[1]["focus"].isNull());
    // The next key shows the ring where it was.
    EXPECT_EQ(r.states[2]["focus"].number, 10);

    const Outcome bad = rowshift(dir, scripted(dir, "frames 1\npress Shift+Banana\n"));
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("line 2"), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("press needs a key name"), std::string::npos) << bad.err;
}

TEST(Program, TheSameScriptReplaysExactly) {
    // A game with a move in it: the deal, the snow and the timings must all come out the same.
    const std::string script =
        "frames 100\ndown " + at(384, 400) + "\nframes 1\nup " + at(384, 400) +
        "\nframes 60\ndown " + at(384, 512) + "\nframes 1\nup " + at(384, 512) +
        "\nframes 2\ndown " + at(584, 600) + "\nframes 1\nmove " + at(660, 600) +
        "\nframes 2\nup " + at(660, 600) + "\nframes 30\nstate\nscreenshot end.png\n";
    // Each run has its own folder, so the second does not start with the best value saved by the
    // first.
    TempDir first;
    TempDir second;
    const Outcome a = rowshift(first, scripted(first, script));
    const Outcome b = rowshift(second, scripted(second, script));
    ASSERT_EQ(a.code, 0) << a.err;
    ASSERT_EQ(b.code, 0) << b.err;
    ASSERT_EQ(a.states.size(), 1u);
    EXPECT_EQ(a.states[0]["puzzle"]["Move_Count"].number, 1);
    EXPECT_EQ(a.out, b.out);
    // The PNG files are compared byte for byte, which also covers what the state line does not
    // report, such as the snow.
    EXPECT_EQ(testing::readFile(first.file("end.png")), testing::readFile(second.file("end.png")));
}

// The smallest touch sequence random play found to break the board: a finger shifts a parking
// column, and in the next frame a second finger's flick comes and goes within the frame, judged
// on the first finger's slot while the shifted ball has not stepped yet.
TEST(Program, AFlickLiftedRightAfterAShiftLeavesTheBoardWhole) {
    const std::string script =
        "frames 100\ndown " + at(384, 400) + "\nframes 1\nup " + at(384, 400) +
        "\nframes 60\ndown " + at(384, 512) + "\nframes 1\nup " + at(384, 512) +
        "\nframes 2\n"
        "# row 1's first ball into the left parking slot\n"
        "down " +
        at(184, 600) + "\nframes 1\nmove " + at(104, 600) + "\nframes 1\nup " + at(104, 600) +
        "\nframes 30\n"
        "# the left column down, then a flick to the right by a second finger\n"
        "down " +
        at(50, 600) + "\nframes 1\nmove " + at(50, 520) +
        "\nframes 1\n"
        "down " +
        at(384, 300) + " 1\nmove " + at(480, 300) + " 1\nup " + at(480, 300) +
        " 1\nframes 30\nstate\n";
    TempDir dir;
    const Outcome r = rowshift(dir, scripted(dir, script));
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.states.size(), 1u) << r.out;
    const Json& p = r.states[0]["puzzle"];
    ASSERT_EQ(p["Park_Left_Shift"].number, 3);
    EXPECT_EQ(p["Move_Count"].number, 1);

    // Every ball at rest on a slot point, and the flags say exactly which slots hold one: all
    // but row 1's left parking slot, which the lowered column blocks.
    const double unitX = 576.0 / 768.0;
    const double unitY = 1024.0 / 1024.0;
    const int columnX[7] = {50, 184, 284, 384, 484, 584, 718};
    const int rowY[5] = {600, 500, 400, 300, 200};
    int onSlots = 0;
    // Slots run row by row, 7 to a row: k = 8 is column 1 of the second row, at design point (184,
    // 500). Only the first 35 entries of Slot_Empty are looked at.
    for (int k = 0; k < 35; ++k) {
        const double x = unitX * columnX[k % 7];
        const double y = unitY * rowY[k / 7];
        int balls = 0;
        for (const Json& ball : p["balls"].array) {
            // The tolerance only absorbs rounding. A ball still travelling matches no slot and
            // makes the total at the end fall short of 25.
            if (std::abs(ball[0].number - x) < 1e-3 && std::abs(ball[1].number - y) < 1e-3) {
                ++balls;
            }
        }
        onSlots += balls;
        // The total alone could miss a fault, so two balls on one slot are reported here by slot.
        EXPECT_LE(balls, 1) << "slot " << k;
        const bool empty = p["Slot_Empty"][static_cast<std::size_t>(k)].boolean;
        if (k == 0) {
            EXPECT_FALSE(empty) << "the blocked slot takes no ball";
            EXPECT_EQ(balls, 0);
        } else {
            EXPECT_EQ(empty, balls == 0) << "slot " << k;
        }
    }
    EXPECT_EQ(onSlots, 25);
}

TEST(Program, TheTourPlaysAGameAndWritesItsScreenshots) {
    TempDir dir;
    // The tour names its screenshots by relative path, so they appear in the temporary folder the
    // program runs in.
    const Outcome r = rowshift(dir, {"--headless", "--data-dir", dir.file("data"), "--script",
                                     std::string(ROWSHIFT_SOURCE_DIR) + "/desktop/tour.txt"});
    ASSERT_EQ(r.code, 0) << r.err;
    Color4 c;
    for (const char* shot :
         {"tour-1-menu.png", "tour-2-game.png", "tour-3-moves.png", "tour-4-keys.png"}) {
        // The middle pixel is read only to prove that the file is a readable PNG of sufficient
        // size; its colour is not judged.
        EXPECT_TRUE(testing::pngPixel(dir.file(shot), 540, 960, c)) << shot;
    }
    ASSERT_EQ(r.states.size(), 2u);
    EXPECT_EQ(r.states[0]["scene"].string, "menu");
    const Json& p = r.states[1]["puzzle"];
    EXPECT_EQ(p["Move_Count"].number, 2);
    EXPECT_EQ(p["Move_Label"].string, "2");
    EXPECT_EQ(p["Park_Left_Shift"].number, 1);
    EXPECT_EQ(p["Park_Right_Shift"].number, 2);
}

TEST(Program, MalformedScriptLineStopsWithCode2AndItsNumber) {
    TempDir dir;
    // From a file: nothing runs.
    Outcome r = rowshift(dir, scripted(dir, "frames 1\nstate\n\ndown 10\nstate\n"));
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("line 4"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
    // From standard input: it runs up to the bad line.
    r = rowshift(dir, {"--headless", "--data-dir", dir.file("data"), "--script", "-"},
                 "frames 2\nstate\nfly away\nstate\n");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("fly"), std::string::npos) << r.err;
    // The state before the bad line was printed and the one after it was not.
    ASSERT_EQ(r.states.size(), 1u);
    EXPECT_EQ(r.states[0]["frame"].number, 2);
}

// A script that is not a readable file or a FIFO says so and exits 1, instead of running
// nothing and exiting 0.
TEST(Program, AScriptThatIsNotAFileOrAFifoIsRefusedWithCode1) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("a-folder"));
    const char* const kNotScripts[][2] = {
        {"a-folder", "a folder"},
        {"missing.txt", "No such file"},
        {"/dev/null", "not a file or a FIFO"},
        {"/proc/self/mem", "Input/output error"},  // a file whose every read fails
    };
    for (const auto& [path, why] : kNotScripts) {
        SCOPED_TRACE(path);
        // The system paths are used as they are; the other names are placed in the temporary
        // folder.
        const std::string given = path[0] == '/' ? std::string(path) : dir.file(path);
        const Outcome r =
            rowshift(dir, {"--headless", "--data-dir", dir.file("data"), "--script", given});
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("cannot read script \"" + given + "\""), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(why), std::string::npos) << r.err;
        // The message is exactly one line, with no further warnings before or after it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
    // A FIFO is a script: what is written into it runs.
    const std::string fifo = dir.file("script.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for writing blocks until a reader opens it, and rowshift() blocks until the
    // program exits, so the two need separate threads. Closing the descriptor gives the program
    // its end of file.
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        const std::string script = "frames 3\nstate\n";
        EXPECT_EQ(::write(fd, script.data(), script.size()), static_cast<ssize_t>(script.size()));
        ::close(fd);
    });
    const Outcome r =
        rowshift(dir, {"--headless", "--data-dir", dir.file("data"), "--script", fifo});
    // The join comes before the assertions: ASSERT_EQ returns on failure, and destroying a thread
    // that is still joinable would end the whole test program.
    writer.join();
    EXPECT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.states.size(), 1u);
    EXPECT_EQ(r.states[0]["frame"].number, 3);
}

// `music` in the state line says what plays: with the music missing or not music, "stopped"
// and one warning naming it.
TEST(Program, TheStateSaysStoppedWhenTheMusicCannotPlay) {
    // `content` has three meanings: nullptr leaves the file out, an empty string stands for the
    // real music, and anything else is written as the file itself.
    struct Case {
        const char* what;
        const char* content;  // nullptr: no BG.mp3
        const char* music;
    };
    const std::string real = testing::readFile(std::string(ROWSHIFT_ASSET_DIR) + "/BG.mp3");
    const Case cases[] = {
        {"the real music", "", "playing"},
        {"no BG.mp3", nullptr, "stopped"},
        {"text", "not music at all\n", "stopped"},
        {"a picture", "\x89PNG\r\n\x1a\n", "stopped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string assets = dir.file("assets");
        // Works on a copy, because the music file is deleted and replaced while other tests use
        // the real folder.
        std::filesystem::copy(ROWSHIFT_ASSET_DIR, assets, std::filesystem::copy_options::recursive);
        std::filesystem::remove(assets + "/BG.mp3");
        if (c.content != nullptr) {
            testing::writeFile(assets + "/BG.mp3",
                               *c.content != '\0' ? std::string(c.content) : real);
        }
        std::vector<std::string> args = scripted(dir, "frames 2\nstate\n");
        args.insert(args.end(), {"--assets", assets, "--size", "90x160"});
        const Outcome r = rowshift(dir, args);
        ASSERT_EQ(r.code, 0) << r.err;
        ASSERT_EQ(r.states.size(), 1u);
        EXPECT_EQ(r.states[0]["music"].string, c.music);
        const bool plays = std::string(c.music) == "playing";
        EXPECT_EQ(r.err.find("BG.mp3") != std::string::npos, !plays) << r.err;
        // One line is expected even when the music plays; the warning is the second. More would
        // mean it was repeated.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), plays ? 1 : 2) << r.err;
    }
}

TEST(Program, BestValueIsStoredAndReadBackNextRun) {
    TempDir dir;
    // Into the game, start it, and slide the ball of row 1, column 1 into the left parking
    // slot: one move, which raises the best value while no puzzle has been solved.
    const std::string play =
        "frames 100\n"
        "down " +
        at(384, 400) + "\nframes 1\nup " + at(384, 400) +
        "\n"
        "frames 60\n"
        "down " +
        at(384, 512) + "\nframes 1\nup " + at(384, 512) +
        "\n"
        "frames 2\n"
        "down " +
        at(184, 600) +
        "\nframes 1\n"
        "move " +
        at(120, 600) +
        "\nframes 2\n"
        "up " +
        at(120, 600) +
        "\nframes 30\n"
        "state\n";
    // The slide goes from (184, 600) to (120, 600), 64 units to the left, and is lifted before the
    // final state.
    Outcome r = rowshift(dir, scripted(dir, play));
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.states.size(), 1u);
    EXPECT_EQ(r.states[0]["puzzle"]["Move_Count"].number, 1);
    EXPECT_EQ(r.states[0]["LEVEL_HSCORE"].number, 1);
    ASSERT_EQ(r.states[0]["sounds"].array.size(), 2u);
    EXPECT_EQ(r.states[0]["sounds"][1].string, "Pimple Burst.mp3");
    // The value is already on disk when the program has exited, under a key that differs from its
    // name in the state line.
    EXPECT_NE(testing::readFile(dir.file("data/settings.txt")).find("LEVEL_HSCORE_KEY=1\n"),
              std::string::npos);

    // The script is replaced but the data folder stays. No frame runs, so the value can only come
    // from the settings file.
    r = rowshift(dir, scripted(dir, "state\n"));
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.states.size(), 1u);
    EXPECT_EQ(r.states[0]["LEVEL_HSCORE"].number, 1);
}

TEST(Program, StoredValuesAreReadAtLaunch) {
    TempDir dir;
    // The program has not run yet, so the folder has to be made here to hold a prepared settings
    // file.
    std::filesystem::create_directory(dir.file("data"));
    testing::writeFile(dir.file("data/settings.txt"), "LEVEL_HSCORE_KEY=42\nLOOP_HS_KEY=1\n");
    const Outcome r = rowshift(dir, scripted(dir, "state\n"));
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.states.size(), 1u);
    EXPECT_EQ(r.states[0]["LEVEL_HSCORE"].number, 42);
    EXPECT_EQ(r.states[0]["LOOP_HS"].number, 1);
}

TEST(Program, CorruptSettingsFileIsKeptAsideAndDefaultsUsed) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("data"));
    testing::writeFile(dir.file("data/settings.txt"), "LEVEL_HSCORE_KEY=4\x01\x02 garbage\n");
    const Outcome r = rowshift(dir, scripted(dir, "state\n"));
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.states.size(), 1u);
    // The file is rejected as a whole: the 4 ahead of the control bytes is not used, and the value
    // falls back to 0.
    EXPECT_EQ(r.states[0]["LEVEL_HSCORE"].number, 0);
    EXPECT_NE(r.err.find(dir.file("data/settings.txt")), std::string::npos) << r.err;
    // The rest of the kept file's name is not fixed, so the folder is searched by prefix. Exactly
    // one copy must exist, with its contents unchanged.
    int kept = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.file("data"))) {
        const std::string name = e.path().filename().string();
        if (name.rfind("settings.txt.corrupt-", 0) == 0) {
            ++kept;
            EXPECT_EQ(testing::readFile(e.path().string()), "LEVEL_HSCORE_KEY=4\x01\x02 garbage\n");
        }
    }
    EXPECT_EQ(kept, 1);
}

TEST(Program, BackgroundPausesTheGameAndTheMusic) {
    TempDir dir;
    const Outcome r = rowshift(dir, scripted(dir,
                                             "frames 10\nbackground\nframes 30\nstate\n"
                                             "foreground\nframes 1\nstate\n"
                                             "scale-view 150\nframes 40\nstate\n"
                                             "key 6\nstate\n"));
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.states.size(), 4u);
    EXPECT_EQ(r.states[0]["music"].string, "paused");
    EXPECT_EQ(r.states[0]["frame"].number, 40);  // the program's frames go on
    EXPECT_EQ(r.states[1]["music"].string, "playing");
    // 1 - 150 / 1920 is 0.921875. The 40 frames give the view time to reach its new scale before
    // it is read.
    EXPECT_FLOAT_EQ(static_cast<float>(r.states[2]["View_Factor"].number), 1.0f - 150.0f / 1920);
    // The menu hands the back key to the host.
    ASSERT_EQ(r.states[3]["host"].array.size(), 1u);
    EXPECT_EQ(r.states[3]["host"][0].string, "BackButtonClicked");
}

TEST(Program, ScreenshotCommandWritesTheFrameOrFails) {
    TempDir dir;
    Outcome r =
        rowshift(dir, scripted(dir, "screenshot first.png\nframes 3\nscreenshot third.png\n"));
    ASSERT_EQ(r.code, 0) << r.err;
    Color4 c;
    EXPECT_TRUE(testing::pngPixel(dir.file("first.png"), 540, 960, c));
    EXPECT_TRUE(testing::pngPixel(dir.file("third.png"), 540, 960, c));
    r = rowshift(dir, scripted(dir, "screenshot no-such-folder/x.png\nstate\n"));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("no-such-folder/x.png"), std::string::npos);
    // A failed screenshot stops the script: the `state` after it prints nothing.
    EXPECT_TRUE(r.states.empty());
}

TEST(Program, NoDisplayWithoutHeadlessSaysHowToRunHeadless) {
    TempDir dir;
    // The first case also unsets SDL_VIDEODRIVER, in case the test's own environment sets it. In
    // the second, SDL's dummy driver would start without a screen, and it must count as having no
    // display too.
    const RunEnv envs[] = {
        {{"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, {}},
        {{"DISPLAY", "WAYLAND_DISPLAY"}, {"SDL_VIDEODRIVER=dummy"}},
    };
    for (const RunEnv& env : envs) {
        const Outcome r = rowshift(dir, {"--frames", "1", "--data-dir", dir.file("data")}, "", env);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST(Program, MissingAssetFolderIsNamed) {
    TempDir dir;
    const Outcome r =
        rowshift(dir, {"--headless", "--frames", "1", "--assets", dir.file("nothing")});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(dir.file("nothing")), std::string::npos) << r.err;
}

/// Mean difference per channel between two PNG files of the same size; -1 when they cannot be
/// read or differ in size.
double meanDifference(const std::string& a, const std::string& b) {
    SDL_Surface* pa = IMG_Load(a.c_str());
    SDL_Surface* pb = IMG_Load(b.c_str());
    // Both pictures are converted to the same four-byte format, so that equal offsets mean the
    // same channel whatever format the files were stored in. A failed load passes on as a null
    // pointer.
    SDL_Surface* ca =
        pa != nullptr ? SDL_ConvertSurfaceFormat(pa, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    SDL_Surface* cb =
        pb != nullptr ? SDL_ConvertSurfaceFormat(pb, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    double mean = -1;
    if (ca != nullptr && cb != nullptr && ca->w == cb->w && ca->h == cb->h) {
        double sum = 0;
        for (int y = 0; y < ca->h; ++y) {
            // Rows are found by pitch, which may be larger than width * 4; padding bytes are never
            // compared.
            const auto* ra = static_cast<const Uint8*>(ca->pixels) + y * ca->pitch;
            const auto* rb = static_cast<const Uint8*>(cb->pixels) + y * cb->pitch;
            for (int i = 0; i < ca->w * 4; ++i) sum += std::abs(int(ra[i]) - int(rb[i]));
        }
        // Alpha counts as a channel: if only red differs, by 12 everywhere, the mean is 12 / 4 =
        // 3. The first factor is made a double so that the product cannot overflow an int.
        mean = sum / (double(ca->w) * ca->h * 4);
    }
    // SDL_FreeSurface accepts a null pointer, so one loop cleans up after failed loads as well.
    for (SDL_Surface* s : {pa, pb, ca, cb}) SDL_FreeSurface(s);
    return mean;
}

TEST(Program, TheGlRendererPlaysTheTourHeadlessAndSdlStaysTheDefault) {
    const std::vector<std::string> shots{"tour-1-menu.png", "tour-2-game.png", "tour-3-moves.png"};
    const std::string tour = std::string(ROWSHIFT_SOURCE_DIR) + "/desktop/tour.txt";
    TempDir byDefault;
    TempDir sdl;
    TempDir gl;
    auto run = [&](const TempDir& dir, std::vector<std::string> more) {
        std::vector<std::string> args{"--headless", "--data-dir", dir.file("data"), "--script",
                                      tour};
        args.insert(args.end(), more.begin(), more.end());
        return rowshift(dir, args);
    };
    const Outcome d = run(byDefault, {});
    const Outcome s = run(sdl, {"--renderer", "sdl"});
    // Given with an equals sign while the run before uses two arguments, so both ways of writing a
    // value are exercised.
    const Outcome g = run(gl, {"--renderer=gl"});
    ASSERT_EQ(d.code, 0) << d.err;
    ASSERT_EQ(s.code, 0) << s.err;
    ASSERT_EQ(g.code, 0) << g.err;
    EXPECT_NE(g.err.find("drawing: OpenGL ES"), std::string::npos) << g.err;
    // The same game, frame for frame, whoever draws it.
    EXPECT_EQ(s.out, d.out);
    EXPECT_EQ(g.out, s.out);
    for (const std::string& shot : shots) {
        // The default and the named SDL renderer must agree byte for byte; the GL pictures are
        // only held to a mean difference below 3.
        EXPECT_EQ(testing::readFile(byDefault.file(shot)), testing::readFile(sdl.file(shot)))
            << shot;
        // The close comparison is the frames test's; here the screenshot must be the game's
        // frame, not black or garbled (those differ by 60 and more on average).
        const double mean = meanDifference(gl.file(shot), sdl.file(shot));
        // meanDifference returns -1 for unreadable files or unequal sizes, which would pass the
        // upper limit on its own.
        EXPECT_GE(mean, 0) << shot;
        EXPECT_LT(mean, 3.0) << shot;
    }
}

TEST(Program, NoGlContextIsOneLineAndExitCode1) {
    TempDir dir;
    // libglvnd then finds no EGL driver at all.
    const RunEnv noDriver{{}, {"__EGL_VENDOR_LIBRARY_FILENAMES=" + dir.file("none.json")}};
    const Outcome r = rowshift(
        dir, {"--headless", "--renderer", "gl", "--frames", "1", "--data-dir", dir.file("data")},
        "", noDriver);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.rfind("rowshift: cannot draw with OpenGL ES 3: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // The failure comes before any settings are written, so a run that could not draw leaves no
    // settings file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("data/settings.txt")));
}

}  // namespace
}  // namespace rs
