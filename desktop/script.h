#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace rs::desktop {

/// One command of a run script: one command a line, "#" starts a comment.
struct ScriptCommand {
    enum class Kind {
        Frames,      // frames N
        Down,        // down X Y [ID]
        Move,        // move X Y [ID]
        Up,          // up X Y [ID]
        Cancel,      // cancel X Y [ID]
        Key,         // key CODE
        Press,       // press NAME (a key by name: "Left", "Shift+Right", "Enter", "H")
        Background,  // background
        Foreground,  // foreground
        ScaleView,   // scale-view H
        Screenshot,  // screenshot FILE.png
        State,       // state
        Hint,        // hint
        Quit,        // quit
    };
    Kind kind = Kind::Quit;
    int line = 0;
    std::int64_t frames = 0;
    float x = 0;  // touch position in surface pixels, origin top left
    float y = 0;
    int id = 0;  // touch id
    int code = 0;
    float value = 0;   // scale-view height in pixels
    std::string path;  // screenshot file; the key's name for press
};

/// The most frames one `frames` command may ask for.
inline constexpr std::int64_t kMaxScriptFrames = 100'000'000;

enum class LineResult { Command, Blank, Error };

/// Parses one line (without its newline). Blank for an empty or comment-only line; Error with
/// a message (not naming the line) for a malformed one.
LineResult parseScriptLine(std::string_view line, ScriptCommand& out, std::string& error);

struct ScriptError {
    int line = 0;
    std::string message;
};

/// Parses a whole script. False at the first malformed line, with its number (from 1).
bool parseScript(std::string_view text, std::vector<ScriptCommand>& out, ScriptError& error);

/// Reads a script line by line from a text, numbering lines from 1.
class ScriptReader {
public:
    explicit ScriptReader(std::string_view text) : m_rest(text) {}
    /// The next command. False at the end (error.line == 0) or at a malformed line.
    bool next(ScriptCommand& out, ScriptError& error);
    int linesRead() const { return m_line; }

private:
    std::string_view m_rest;
    int m_line = 0;
};

/// Empty when `path` can be read as a script: a readable file or a FIFO. Otherwise why not
/// ("a folder", "not a file or a FIFO", or the system's reason), for the one line that says so.
std::string scriptFileProblem(const std::string& path);

/// The text of a command as a script would write it (for messages and tests).
std::string describe(const ScriptCommand& command);

/// Where the commands of a run come from: a file, parsed whole before the run starts (so a
/// mistake stops it before anything runs), or "-", a stream read as the run goes.
class ScriptSource {
public:
    /// `input` is what "-" reads.
    explicit ScriptSource(std::istream& input);

    /// False with a message when the file cannot be read or does not parse.
    bool open(const std::string& name, std::string& error);

    enum class Next { Command, End, Error };
    Next next(ScriptCommand& out, std::string& error);

    /// open() failed on a malformed line, not on reading the file.
    bool failedToParse() const { return m_failed; }

private:
    std::istream& m_input;
    std::string m_name;
    bool m_stream = false;
    bool m_failed = false;
    std::vector<ScriptCommand> m_commands;
    std::size_t m_index = 0;
    int m_line = 0;
};

}  // namespace rs::desktop
