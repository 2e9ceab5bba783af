// Run scripts the desktop program may be handed: each bad line is refused with one short,
// printable reason that names its line, and nothing before it is lost.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/script.h"

namespace rs::desktop {
namespace {

TEST(BadScript, EachBadLineIsRefusedWithOneReasonNamingIt) {
    std::string binary;
    for (int i = 1; i < 256; ++i) binary += static_cast<char>(i == '\n' ? ' ' : i);
    const std::string cases[] = {
        std::string(1 << 20, 'x'),  // a megabyte on one line
        binary,                     // every byte but NUL and newline
        "\xEF\xBB\xBF"
        "frames 10",                    // a byte-order mark in front
        "frames 1e3",                   // a number, but not a whole one as written
        "frames 18446744073709551616",  // past every integer type
        "down 1e39 0",                  // past the float range
        "down 1e-50 0",                 // below the smallest float
        "down 0x10 5",                  // hexadecimal
        "scale-view nan",
        "key 6 6",
        "screenshot ../x.png extra",
        std::string("frames 1\0", 9),  // a NUL after a good command
    };
    for (const std::string& bad : cases) {
        SCOPED_TRACE(bad.substr(0, 40));
        const std::string script = "frames 2\n# before\nstate\n" + bad + "\nquit\n";
        std::vector<ScriptCommand> commands;
        ScriptError error;
        EXPECT_FALSE(parseScript(script, commands, error));
        EXPECT_EQ(error.line, 4);
        EXPECT_FALSE(error.message.empty());
        EXPECT_EQ(error.message.find('\n'), std::string::npos) << "not one line";
        EXPECT_LT(error.message.size(), 200u) << "the reason repeats the whole line";
        // Printed to a terminal: no escapes or other control bytes from the script.
        for (const char ch : error.message) {
            const auto u = static_cast<unsigned char>(ch);
            EXPECT_TRUE(u >= 0x20 && u < 0x7f) << "byte " << int(u) << " in " << error.message;
        }
        // The reader hands out the commands before the bad line, then stops at it.
        ScriptReader reader(script);
        ScriptCommand c;
        ScriptError stop;
        int good = 0;
        while (reader.next(c, stop)) ++good;
        EXPECT_EQ(good, 2);
        EXPECT_EQ(stop.line, 4);
    }
}

// Line ends and blanks from other systems read as blanks, not as errors.
TEST(BadScript, ForeignLineEndsAndBlanksAreNotErrors) {
    std::vector<ScriptCommand> commands;
    ScriptError error;
    EXPECT_TRUE(parseScript("frames 1\r\n\r\n\t \v\f\r\nstate\r\n   # note\r\n", commands, error));
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[1].kind, ScriptCommand::Kind::State);
    EXPECT_EQ(commands[1].line, 4);
}

}  // namespace
}  // namespace rs::desktop
