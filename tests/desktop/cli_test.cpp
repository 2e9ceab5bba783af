// The program's command line and its script parser: the parts of the desktop program that need
// neither SDL nor the game.

#include <gtest/gtest.h>

#include <sstream>

#include "desktop/options.h"
#include "desktop/script.h"

namespace rs::desktop {
namespace {

using K = ScriptCommand::Kind;

// Parses each line and prints it back through describe, so the third column is the normal form. A
// touch without an id gets 0 ("down 540 960" becomes "down 540 960 0"), 1e2 prints as 100, and
// extra blanks, tabs, a trailing comment and a carriage return vanish. A file name keeps its case,
// and .PNG is accepted as well as .png.
TEST(Script, EveryCommandParses) {
    struct Case {
        const char* line;
        K kind;
        const char* described;
    };
    const Case cases[] = {
        {"frames 120", K::Frames, "frames 120"},
        {"frames 0", K::Frames, "frames 0"},
        {"down 540 960", K::Down, "down 540 960 0"},
        {"move 540.5 -3 2", K::Move, "move 540.5 -3 2"},
        {"  up\t10 20   # lifted", K::Up, "up 10 20 0"},
        {"cancel 1e2 2 7", K::Cancel, "cancel 100 2 7"},
        {"key 6", K::Key, "key 6"},
        {"background", K::Background, "background"},
        {"foreground", K::Foreground, "foreground"},
        {"scale-view 150", K::ScaleView, "scale-view 150"},
        {"screenshot shots/menu.PNG", K::Screenshot, "screenshot shots/menu.PNG"},
        {"state", K::State, "state"},
        {"quit\r", K::Quit, "quit"},
    };
    for (const Case& c : cases) {
        ScriptCommand cmd;
        std::string error;
        // ASSERT stops the test at the first refused line, since the kind and description mean
        // something only after a successful parse.
        ASSERT_EQ(parseScriptLine(c.line, cmd, error), LineResult::Command) << c.line << error;
        EXPECT_EQ(cmd.kind, c.kind) << c.line;
        EXPECT_EQ(describe(cmd), c.described) << c.line;
    }
}

// Blank is a result of its own, apart from Command and Error, so a caller can skip such lines
// without treating them as failures.
TEST(Script, BlankAndCommentLinesAreSkipped) {
    for (const char* line : {"", "   ", "\t\r", "# a comment", "   # indented comment"}) {
        ScriptCommand cmd;
        std::string error;
        EXPECT_EQ(parseScriptLine(line, cmd, error), LineResult::Blank) << line;
    }
}

TEST(Script, MalformedLinesAreRefusedWithAReason) {
    // A std::string, not a char pointer, because one row holds a NUL. Built with length 6,
    // "state\0" keeps it; read as a C string it would end at "state" and be a valid command.
    struct Case {
        std::string line;
        const char* reason;
    };
    // Several rows sit on a limit or a near miss. Command names are case sensitive, so "Frames" is
    // unknown; 100000001 is just past the largest frame count; 99999999999 does not fit a 32-bit
    // integer; and nan and inf are refused although common number parsers read them.
    const Case cases[] = {
        {"jump 3", "unknown command \"jump\""},
        {"Frames 3", "unknown command"},
        {"frames", "frames takes one argument"},
        {"frames -1", "whole number"},
        {"frames 1.5", "whole number"},
        {"frames 100000001", "whole number"},
        {"frames 10 20", "frames takes one argument"},
        {"down 10", "X Y [ID]"},
        {"down x 10", "two numbers"},
        {"down 10 nan", "two numbers"},
        {"down 10 inf", "two numbers"},
        {"up 1 2 -1", "touch id"},
        {"move 1 2 3 4", "X Y [ID]"},
        {"key back", "whole number"},
        {"key 99999999999", "whole number"},
        {"scale-view", "one argument"},
        {"screenshot out.jpg", ".png"},
        {"screenshot", "one argument"},
        {"state now", "no arguments"},
        {std::string("state\0", 6), "NUL"},
    };
    for (const Case& c : cases) {
        ScriptCommand cmd;
        std::string error;
        EXPECT_EQ(parseScriptLine(c.line, cmd, error), LineResult::Error) << c.line;
        // The reason is looked for as a part of the message, so the wording around it may change
        // without breaking the row.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.line << " -> " << error;
    }
}

TEST(Script, AWholeScriptStopsAtTheFirstMalformedLineAndNamesIt) {
    std::vector<ScriptCommand> commands;
    ScriptError error;
    EXPECT_TRUE(parseScript("# tour\nframes 10\n\ndown 1 2\nup 1 2\nstate\n", commands, error));
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0].line, 2);
    EXPECT_EQ(commands[1].line, 4);
    EXPECT_EQ(commands[3].line, 6);

    EXPECT_FALSE(parseScript("frames 10\n# fine\ndown 1\nstate\nbogus\n", commands, error));
    EXPECT_EQ(error.line, 3);
    EXPECT_NE(error.message.find("down"), std::string::npos);

    // The reader hands out commands until the bad line, for a script read as it runs.
    ScriptReader reader("state\nstate\nwhat\nstate");
    ScriptCommand c;
    EXPECT_TRUE(reader.next(c, error));
    EXPECT_TRUE(reader.next(c, error));
    EXPECT_FALSE(reader.next(c, error));
    EXPECT_EQ(error.line, 3);
}

TEST(Script, StandardInputIsReadAsTheRunGoesAndAMalformedLineIsNamed) {
    std::istringstream in("state\n\n# comment\nframes 3\nbogus\nstate\n");
    ScriptSource source(in);
    std::string error;
    // The name "-" selects the stream given to the constructor instead of a file.
    ASSERT_TRUE(source.open("-", error)) << error;
    ScriptCommand c;
    ASSERT_EQ(source.next(c, error), ScriptSource::Next::Command);
    EXPECT_EQ(c.kind, K::State);
    ASSERT_EQ(source.next(c, error), ScriptSource::Next::Command);
    EXPECT_EQ(c.kind, K::Frames);
    EXPECT_EQ(c.line, 4);
    EXPECT_EQ(source.next(c, error), ScriptSource::Next::Error);
    // rfind with position 0 can match only at the start, so this checks that the message begins
    // with the source and the line.
    EXPECT_EQ(error.rfind("script standard input line 5: ", 0), 0u) << error;

    // Input without any command opens normally and ends at once; it is not an error.
    std::istringstream empty("");
    ScriptSource none(empty);
    ASSERT_TRUE(none.open("-", error));
    EXPECT_EQ(none.next(c, error), ScriptSource::Next::End);
}

TEST(Script, AFileThatCannotBeReadIsNotAParseFailure) {
    // The constructor needs a stream, but this one is not read: the name passed to open is a path,
    // not "-".
    std::istringstream unused;
    ScriptSource source(unused);
    std::string error;
    EXPECT_FALSE(source.open("/nonexistent/script.txt", error));
    // Lets a caller tell a script that could not be opened from one with a malformed line, as open
    // returns false here without a parse failure.
    EXPECT_FALSE(source.failedToParse());
    EXPECT_NE(error.find("cannot read script"), std::string::npos) << error;
}

TEST(Options, SolveStandsAloneAndDemoGoesWithAnyRun) {
    struct Case {
        std::vector<std::string> args;
        int solve;  // the deal, or -1 for a refusal
        const char* reason;
    };
    // A bare --solve means deal 1, and the number may follow as the next word or after "=". Both
    // ends of the range are refused or taken as the message says: 0 fails, 1000000 passes. Any
    // further word or flag but --budget is refused, even --help.
    const Case cases[] = {
        {{"--solve"}, 1, ""},
        {{"--solve", "7"}, 7, ""},
        {{"--solve=1000000"}, 1000000, ""},
        {{"--solve", "0"}, -1, "deal number from 1 to 1000000, not \"0\""},
        {{"--solve=x"}, -1, "not \"x\""},
        {{"--solve", "2", "3"}, -1, "stands alone"},
        {{"--headless", "--solve"}, -1, "stands alone"},
        {{"--solve", "--frames", "3"}, -1, "stands alone"},
        {{"--solve", "--help"}, -1, "stands alone"},
    };
    for (const Case& c : cases) {
        Options o;
        std::string error;
        // The right-hand side is the expected return value: deals start at 1, so a positive solve
        // marks a row that must be accepted.
        EXPECT_EQ(parseOptions(c.args, o, error), c.solve > 0) << c.args[0] << " " << error;
        if (c.solve > 0) {
            EXPECT_EQ(o.solve, c.solve) << c.args[0];
        } else {
            EXPECT_NE(error.find(c.reason), std::string::npos) << c.args[0] << " -> " << error;
        }
    }
    Options o;
    std::string error;
    ASSERT_TRUE(parseOptions({"--headless", "--demo", "--frames", "9"}, o, error)) << error;
    EXPECT_EQ(o.solveWidth, 0);
    EXPECT_EQ(o.solveSeconds, 0.0);
    EXPECT_TRUE(o.demo);
    // 0 can stand for "no solve asked for" because no deal has that number.
    EXPECT_EQ(o.solve, 0);
    // Parses into the same object again: demo was true from the call before and must be false now,
    // so a parse does not carry over earlier flags.
    ASSERT_TRUE(parseOptions({"--frames", "9"}, o, error)) << error;
    EXPECT_FALSE(o.demo);
}

// --budget goes with --solve only: the states kept a slide, or seconds with an "s".
TEST(Options, BudgetIsAnEffortOrSecondsForSolve) {
    struct Case {
        std::vector<std::string> args;
        int width;  // -1 for a refusal
        double seconds;
        const char* reason;
    };
    // An accepted row sets one of the two limits and leaves the other 0: "4096" gives a width of
    // 4096 and 0 seconds, "10s" the reverse. The width range is inclusive, so 16 and 16384 pass
    // while 15 and 16385 fail. "nans" is nan with the seconds suffix and must not pass as a
    // number.
    const Case cases[] = {
        {{"--solve", "3", "--budget", "4096"}, 4096, 0, ""},
        {{"--budget=10s", "--solve"}, 0, 10, ""},
        {{"--solve=2", "--budget", "0.25s"}, 0, 0.25, ""},
        {{"--solve", "--budget", "16"}, 16, 0, ""},
        {{"--solve", "--budget", "16384"}, 16384, 0, ""},
        {{"--budget", "64"}, -1, 0, "--budget goes with --solve"},
        {{"--solve", "--budget", "0"}, -1, 0, "not \"0\""},
        {{"--solve", "--budget", "15"}, -1, 0, "(16 to 16384"},
        {{"--solve", "--budget", "1"}, -1, 0, "not \"1\""},
        {{"--solve", "--budget", "16385"}, -1, 0, "not \"16385\""},
        {{"--solve", "--budget", "1048576"}, -1, 0, "not \"1048576\""},
        {{"--solve", "--budget", "1.5"}, -1, 0, "not \"1.5\""},
        {{"--solve", "--budget", "x"}, -1, 0, "not \"x\""},
        {{"--solve", "--budget", "s"}, -1, 0, "not \"s\""},
        {{"--solve", "--budget", "0s"}, -1, 0, "not \"0s\""},
        {{"--solve", "--budget", "-2s"}, -1, 0, "not \"-2s\""},
        {{"--solve", "--budget", "3601s"}, -1, 0, "at most 3600s"},
        {{"--solve", "--budget", "nans"}, -1, 0, "not \"nans\""},
        {{"--solve", "--budget", "64", "--budget", "32"}, -1, 0, "stands alone"},
        {{"--solve", "--budget", "64", "--frames", "3"}, -1, 0, "stands alone"},
        {{"--solve", "--budget"}, -1, 0, "--budget needs a value"},
    };
    for (const Case& c : cases) {
        Options o;
        std::string error;
        // A label for failures only. Each row needs at least two words, or reading c.args[1] would
        // run past the end.
        const std::string args = c.args[0] + " " + c.args[1];
        // The test is >= 0, not > 0, because rows given in seconds are accepted with a width of 0.
        ASSERT_EQ(parseOptions(c.args, o, error), c.width >= 0) << args << ": " << error;
        if (c.width >= 0) {
            EXPECT_EQ(o.solveWidth, c.width) << args;
            // Exact comparison of doubles works here because 10 and 0.25 have exact binary forms.
            EXPECT_EQ(o.solveSeconds, c.seconds) << args;
        } else {
            EXPECT_NE(error.find(c.reason), std::string::npos) << args << " -> " << error;
        }
    }
}

TEST(Options, HelpNamesEveryFlagOnce) {
    const std::string text = usage();
    for (const char* flag :
         {"--size WxH", "--zoom F", "--assets DIR", "--data-dir DIR", "--log-level LEVEL",
          "--headless", "--frames N", "--script FILE", "--screenshot FILE.png", "--solve [N]",
          "--budget B", "--demo", "--version", "--help"}) {
        const auto at = text.find(flag);
        ASSERT_NE(at, std::string::npos) << flag;
        // The second search wants two spaces before the flag, as in an indented list entry, so a
        // mention inside another flag's description does not count as a repeat.
        EXPECT_EQ(text.find(std::string("  ") + flag, at + 1), std::string::npos) << flag;
    }
    EXPECT_EQ(text.rfind("Usage: rowshift [options]\n", 0), 0u) << text;
}

TEST(Options, DefaultsAndEveryFlag) {
    Options o;
    std::string error;
    ASSERT_TRUE(parseOptions({}, o, error)) << error;
    EXPECT_EQ(o.width, 1080);
    EXPECT_EQ(o.height, 1920);
    // 0 cannot be asked for, as --zoom takes only numbers above it, so it marks that no zoom was
    // given.
    EXPECT_EQ(o.zoom, 0.0f);
    EXPECT_EQ(o.logLevel, LogLevel::Info);
    EXPECT_FALSE(o.headless);
    // Likewise -1 lies outside what --frames accepts and means that no count was given, which
    // differs from a count of 0.
    EXPECT_EQ(o.frames, -1);

    ASSERT_TRUE(parseOptions(
        {"--size", "720x1280", "--zoom=0.5", "--assets", "/a", "--data-dir", "/d", "--log-level",
         "debug", "--headless", "--frames", "120", "--screenshot", "out.png"},
        o, error))
        << error;
    EXPECT_EQ(o.width, 720);
    EXPECT_EQ(o.height, 1280);
    EXPECT_EQ(o.zoom, 0.5f);
    EXPECT_EQ(o.assets, "/a");
    EXPECT_EQ(o.dataDir, "/d");
    EXPECT_EQ(o.logLevel, LogLevel::Debug);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.screenshot, "out.png");

    // --headless needs --frames or --script; here the script meets that. The same object held 120
    // frames from the call before, yet the script is accepted, although the two flags given
    // together are refused.
    ASSERT_TRUE(parseOptions({"--headless", "--script", "-"}, o, error)) << error;
    EXPECT_EQ(o.script, "-");
    ASSERT_TRUE(parseOptions({"--log-level", "error", "--help"}, o, error)) << error;
    EXPECT_TRUE(o.help);
}

// A refused value is shown as a refused script word is: escapes made harmless, cut short. Every
// flag that echoes its value goes through the same quoting.
TEST(Options, ARefusedValueIsShownEscapedAndCutShort) {
    struct Case {
        std::vector<std::string> before;  // the words ahead of the value
        std::string value;
        std::string needs;  // the message up to ", not "
        std::string shown;
    };
    // The escape byte and the bell are one character each here; in the expected text below each
    // turns into four visible ones, such as \x1b.
    const std::string escapes = "\x1b[2Jgl\x07";
    const std::string escapesShown = "\"\\x1b[2Jgl\\x07\"";
    const std::string renderer = "--renderer needs sdl or gl";
    // The long row has 3000 letters and shows 40 of them followed by "..." inside the closing
    // quote, so a huge argument cannot flood the message.
    const Case cases[] = {
        {{"--renderer"}, "vulkan", renderer, "\"vulkan\""},
        {{"--renderer"}, escapes, renderer, escapesShown},
        {{"--renderer"}, std::string(3000, 'g'), renderer, "\"" + std::string(40, 'g') + "...\""},
        {{"--size"}, escapes, "--size needs WxH with sides from 16 to 8192 pixels", escapesShown},
        {{"--zoom"}, escapes, "--zoom needs a number above 0 and at most 8", escapesShown},
        {{"--log-level"}, escapes, "--log-level needs debug, info, warn or error", escapesShown},
        {{"--frames"}, escapes, "--frames needs a whole number from 0 to 100000000", escapesShown},
        {{"--screenshot"},
         "\x1b]0;x\x07",
         "--screenshot needs a file name ending in .png",
         "\"\\x1b]0;x\\x07\""},
        {{"--solve"}, escapes, "--solve needs a deal number from 1 to 1000000", escapesShown},
        {{"--solve", "--budget"},
         escapes,
         "--budget needs the states kept a slide (16 to 16384) or seconds (as \"10s\", at most "
         "3600s)",
         escapesShown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.needs + " / " + c.shown);
        // The value always goes last, so in the row with --solve and --budget it is the budget
        // that is refused.
        std::vector<std::string> args = c.before;
        args.push_back(c.value);
        Options o;
        std::string error;
        EXPECT_FALSE(parseOptions(args, o, error));
        // Compares the whole message, unlike the tables that look for a part of it, so any change
        // of wording in these flags has to be made here too.
        EXPECT_EQ(error, c.needs + ", not " + c.shown);
    }
    Options o;
    std::string error;
    // An unknown option is echoed through the same escaping, with the word itself as the offending
    // text.
    EXPECT_FALSE(parseOptions({escapes}, o, error));
    EXPECT_EQ(error, "unknown option " + escapesShown);
}

TEST(Options, BadFlagsAreRefused) {
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    // The size rows miss the range of 16 to 8192 on either side, with 8 and 99999. Further down
    // the flags are valid alone but not as given: --headless with nothing to end the run, --frames
    // beside --script, and a value for a flag that takes none.
    const Case cases[] = {
        {{"--size", "1080"}, "WxH"},
        {{"--size", "1080x"}, "WxH"},
        {{"--size", "8x1920"}, "WxH"},
        {{"--size", "1080x99999"}, "WxH"},
        {{"--size"}, "needs a value"},
        {{"--zoom", "0"}, "--zoom"},
        {{"--zoom", "-1"}, "--zoom"},
        {{"--zoom", "big"}, "--zoom"},
        {{"--log-level", "loud"}, "debug, info, warn or error"},
        {{"--frames", "-5"}, "--frames"},
        {{"--screenshot", "out.bmp"}, ".png"},
        {{"--headless"}, "needs --frames N or --script"},
        {{"--frames", "5", "--script", "s.txt"}, "do not go together"},
        {{"--headless=yes"}, "takes no value"},
        {{"--fullscreen"}, "unknown option"},
        {{"extra"}, "unknown option"},
    };
    for (const Case& c : cases) {
        Options o;
        std::string error;
        EXPECT_FALSE(parseOptions(c.args, o, error)) << c.args[0];
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.args[0] << " -> " << error;
    }
}

}  // namespace
}  // namespace rs::desktop
