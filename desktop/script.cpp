/*
 * Turns run-script text into ScriptCommand values and back into text for messages. A line is cut
 * into words, its first word is looked up in a table of verbs, and a switch on the kind checks the
 * argument count and, where needed, the values. Two routes lead to that parser: ScriptReader walks
 * a text in memory, and ScriptSource either loads and parses a file whole in open() or pulls lines
 * from a stream as next() is called. Both keep their own line count, since the line parser knows
 * no numbers. open() comes before next(), because it picks the mode next() works in.
 */
#include "desktop/script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "desktop/text.h"
#include "game/keys/key_names.h"

namespace rs::desktop {

namespace {

// '\n' is missing because lines arrive without it. '\r' is here, so a file with CRLF line ends
// parses like one with LF.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

/// Splits at blanks, up to a "#" that starts a word.
std::vector<std::string_view> words(std::string_view line) {
    // The views point into the text behind `line` and are good only as long as it is. "down 5 6 #
    // tap" gives "down", "5" and "6", while "shot#1.png" stays one word, since "#" is tested only
    // where a word begins.
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isSpace(line[i])) ++i;
        if (i >= line.size() || line[i] == '#') break;
        const std::size_t start = i;
        while (i < line.size() && !isSpace(line[i])) ++i;
        out.push_back(line.substr(start, i - start));
    }
    return out;
}

// A script may write "+5".
std::string_view withoutPlus(std::string_view s) {
    // Drops one sign only: "+5" becomes "5", but "++5" becomes "+5".
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    return s;
}

bool toInt(std::string_view s, std::int64_t& out) {
    return parseWhole(withoutPlus(s), out);
}

bool toFloat(std::string_view s, float& out) {
    return parseFinite(withoutPlus(s), out);
}

struct Verb {
    const char* name;
    ScriptCommand::Kind kind;
};

// Read in both directions: parseScriptLine() goes from name to kind, nameOf() from kind to name. A
// new Kind needs an entry here as well as a case in the parser's switch; without the entry no line
// can produce it and nameOf() gives "?".
constexpr Verb kCommands[] = {
    {"frames", ScriptCommand::Kind::Frames},
    {"down", ScriptCommand::Kind::Down},
    {"move", ScriptCommand::Kind::Move},
    {"up", ScriptCommand::Kind::Up},
    {"cancel", ScriptCommand::Kind::Cancel},
    {"key", ScriptCommand::Kind::Key},
    {"press", ScriptCommand::Kind::Press},
    {"background", ScriptCommand::Kind::Background},
    {"foreground", ScriptCommand::Kind::Foreground},
    {"scale-view", ScriptCommand::Kind::ScaleView},
    {"screenshot", ScriptCommand::Kind::Screenshot},
    {"state", ScriptCommand::Kind::State},
    {"hint", ScriptCommand::Kind::Hint},
    {"quit", ScriptCommand::Kind::Quit},
};

const char* nameOf(ScriptCommand::Kind kind) {
    for (const Verb& s : kCommands) {
        if (s.kind == kind) return s.name;
    }
    return "?";
}

}  // namespace

LineResult parseScriptLine(std::string_view line, ScriptCommand& out, std::string& error) {
    // A string_view can carry a NUL, but a C string ends at one, so a file name taken from such a
    // line could be cut short. The test runs before the split, so a NUL inside a comment is an
    // error too.
    for (const char c : line) {
        if (c == '\0') {
            error = "the line contains a NUL byte";
            return LineResult::Error;
        }
    }
    const std::vector<std::string_view> w = words(line);
    if (w.empty()) return LineResult::Blank;
    const Verb* verb = nullptr;
    for (const Verb& s : kCommands) {
        if (w[0] == s.name) verb = &s;
    }
    if (verb == nullptr) {
        error = "unknown command " + quoted(w[0]);
        return LineResult::Error;
    }
    // Filled in a local, so a malformed line leaves `out` as it was. Arguments the line omits keep
    // their defaults, such as touch id 0.
    ScriptCommand c;
    c.kind = verb->kind;
    const std::string name = verb->name;
    // The verb is one of the words, hence the minus one: "down 5" is two words and reports "not 1
    // argument". `w` is never empty here, so the subtraction cannot wrap.
    auto wrongCount = [&](const char* usage) {
        error = name + " takes " + usage + ", not " + std::to_string(w.size() - 1) +
                (w.size() == 2 ? " argument" : " arguments");
        return LineResult::Error;
    };
    switch (c.kind) {
        case ScriptCommand::Kind::Frames:
            if (w.size() != 2) return wrongCount("one argument (N)");
            // The limit is written out again in the message below, so a change to kMaxScriptFrames
            // has to be made there too.
            if (!toInt(w[1], c.frames) || c.frames < 0 || c.frames > kMaxScriptFrames) {
                error = "frames needs a whole number from 0 to 100000000, not " + quoted(w[1]);
                return LineResult::Error;
            }
            break;
        case ScriptCommand::Kind::Down:
        case ScriptCommand::Kind::Move:
        case ScriptCommand::Kind::Up:
        case ScriptCommand::Kind::Cancel: {
            if (w.size() != 3 && w.size() != 4) return wrongCount("X Y [ID]");
            if (!toFloat(w[1], c.x) || !toFloat(w[2], c.y)) {
                error = name + " needs two numbers X Y (surface pixels)";
                return LineResult::Error;
            }
            if (w.size() == 4) {
                std::int64_t id = 0;
                // Parsed as 64 bits and checked before the cast, so a large number is refused
                // instead of being cut down to some other id.
                if (!toInt(w[3], id) || id < 0 || id > 1000000) {
                    error = name + " needs a touch id from 0 to 1000000, not " + quoted(w[3]);
                    return LineResult::Error;
                }
                c.id = static_cast<int>(id);
            }
            break;
        }
        case ScriptCommand::Kind::Key: {
            if (w.size() != 2) return wrongCount("one argument (CODE)");
            std::int64_t code = 0;
            // These bounds let the value fit a 32-bit int, and its negation as well.
            if (!toInt(w[1], code) || code < -2147483647 || code > 2147483647) {
                error = "key needs a whole number, not " + quoted(w[1]);
                return LineResult::Error;
            }
            c.code = static_cast<int>(code);
            break;
        }
        case ScriptCommand::Kind::Press:
            if (w.size() != 2) return wrongCount("one argument (NAME)");
            // The parsed key is used only as a check. The word itself is stored in `path`, which
            // lets describe() write it back unchanged.
            if (!rs::game::keys::parsePress(w[1])) {
                error =
                    "press needs a key name (Left, Shift+Right, Enter, H...: see --help), not " +
                    quoted(w[1]);
                return LineResult::Error;
            }
            c.path = std::string(w[1]);
            break;
        case ScriptCommand::Kind::ScaleView:
            if (w.size() != 2) return wrongCount("one argument (H)");
            if (!toFloat(w[1], c.value)) {
                error = "scale-view needs a number, not " + quoted(w[1]);
                return LineResult::Error;
            }
            break;
        case ScriptCommand::Kind::Screenshot:
            if (w.size() != 2) return wrongCount("one argument (FILE.png)");
            // Only the ending is examined; no file is opened or created while parsing.
            if (!endsWithPng(w[1])) {
                error = "screenshot needs a file name ending in .png, not " + quoted(w[1]);
                return LineResult::Error;
            }
            c.path = std::string(w[1]);
            break;
        case ScriptCommand::Kind::Background:
        case ScriptCommand::Kind::Foreground:
        case ScriptCommand::Kind::State:
        case ScriptCommand::Kind::Hint:
        case ScriptCommand::Kind::Quit:
            if (w.size() != 1) return wrongCount("no arguments");
            break;
    }
    out = std::move(c);
    return LineResult::Command;
}

bool ScriptReader::next(ScriptCommand& out, ScriptError& error) {
    while (!m_rest.empty()) {
        const auto nl = m_rest.find('\n');
        const std::string_view line = m_rest.substr(0, nl);
        // The line is consumed before it is parsed, so a call after an error goes on with the line
        // below it. With no newline left the whole rest is taken. "quit\n" counts as one line,
        // because nothing remains after its newline.
        m_rest.remove_prefix(nl == std::string_view::npos ? m_rest.size() : nl + 1);
        ++m_line;
        std::string message;
        switch (parseScriptLine(line, out, message)) {
            case LineResult::Command:
                out.line = m_line;
                return true;
            case LineResult::Blank:
                continue;
            case LineResult::Error:
                error.line = m_line;
                error.message = std::move(message);
                return false;
        }
    }
    error.line = 0;
    error.message.clear();
    return false;
}

bool parseScript(std::string_view text, std::vector<ScriptCommand>& out, ScriptError& error) {
    out.clear();
    ScriptReader reader(text);
    ScriptCommand c;
    while (reader.next(c, error)) out.push_back(c);
    // On false, `out` still holds the commands that came before the bad line.
    return error.line == 0;
}

std::string describe(const ScriptCommand& c) {
    char buffer[160];
    switch (c.kind) {
        case ScriptCommand::Kind::Frames:
            std::snprintf(buffer, sizeof buffer, "frames %lld", static_cast<long long>(c.frames));
            return buffer;
        case ScriptCommand::Kind::Down:
        case ScriptCommand::Kind::Move:
        case ScriptCommand::Kind::Up:
        case ScriptCommand::Kind::Cancel:
            // %g keeps six significant digits, so 1234.5678 is written as 1234.57. The id is
            // written even if the script left it out: "down 5 6" comes back as "down 5 6 0".
            std::snprintf(buffer, sizeof buffer, "%s %g %g %d", nameOf(c.kind),
                          static_cast<double>(c.x), static_cast<double>(c.y), c.id);
            return buffer;
        case ScriptCommand::Kind::Key:
            return "key " + std::to_string(c.code);
        case ScriptCommand::Kind::ScaleView:
            std::snprintf(buffer, sizeof buffer, "scale-view %g", static_cast<double>(c.value));
            return buffer;
        case ScriptCommand::Kind::Screenshot:
            return "screenshot " + c.path;
        case ScriptCommand::Kind::Press:
            return "press " + c.path;
        default:
            return nameOf(c.kind);
    }
}

namespace {
constexpr std::size_t kMaxScriptBytes = 64u << 20;
}  // namespace

std::string scriptFileProblem(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
    // A folder reads as an empty script on some systems: it would run nothing and look fine.
    if (S_ISDIR(st.st_mode)) return "a folder";
    // stat() follows symbolic links, so a link is judged by what it points to. Permission to read
    // is not tested here; it shows when the file is opened.
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) return "not a file or a FIFO";
    return {};
}

// Only a reference is kept, so the stream has to outlive this object.
ScriptSource::ScriptSource(std::istream& input) : m_input(input) {}

bool ScriptSource::open(const std::string& name, std::string& error) {
    m_name = name == "-" ? "standard input" : name;
    if (name == "-") {
        // Nothing is read yet, so a mistake in the stream comes to light in next(), possibly after
        // earlier commands have run.
        m_stream = true;
        return true;
    }
    const auto unreadable = [&](const std::string& why) {
        error = "cannot read script \"" + name + "\" (" + why + ")";
        return false;
    };
    if (const std::string problem = scriptFileProblem(name); !problem.empty()) {
        return unreadable(problem);
    }
    // Read through the descriptor, so that a read that fails says why instead of looking like
    // the end of the file.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return unreadable(std::strerror(errno));
    // Closes the descriptor on each way out below: a failed read, a text that is too large, a
    // parse error or success.
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal can interrupt a read before it delivers anything; that is not a failure, so the
        // read is repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return unreadable(std::strerror(errno));
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        // Checked after each block, so a FIFO that never ends stops here with at most one buffer
        // beyond the limit in memory. Exactly 67108864 bytes still pass.
        if (text.size() > kMaxScriptBytes) {
            error = "script \"" + name + "\" is larger than 64 MiB";
            return false;
        }
    }
    ScriptError e;
    if (!parseScript(text, m_commands, e)) {
        error = "script " + m_name + " line " + std::to_string(e.line) + ": " + e.message;
        // Set on this path alone, which is how failedToParse() tells a malformed script from an
        // unreadable one.
        m_failed = true;
        return false;
    }
    return true;
}

ScriptSource::Next ScriptSource::next(ScriptCommand& out, std::string& error) {
    if (!m_stream) {
        // m_index only moves forward, so once the parsed commands are used up, further calls keep
        // returning End.
        if (m_index >= m_commands.size()) return Next::End;
        out = m_commands[m_index++];
        return Next::Command;
    }
    std::string line;
    // Waits for input when the stream has none ready. A last line without a newline is still
    // delivered.
    while (std::getline(m_input, line)) {
        ++m_line;
        std::string message;
        switch (parseScriptLine(line, out, message)) {
            case LineResult::Command:
                out.line = m_line;
                return Next::Command;
            case LineResult::Blank:
                continue;
            case LineResult::Error:
                error = "script " + m_name + " line " + std::to_string(m_line) + ": " + message;
                return Next::Error;
        }
    }
    return Next::End;
}

}  // namespace rs::desktop
