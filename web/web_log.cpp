/*
 * Joins level, tag and message into one line and sends it to the console method chosen by the
 * level's number.
 */
#include "web/web_log.h"

#include <emscripten.h>

#include <string>

// clang-format off
EM_JS(void, rs_console_line, (int level, const char* line), {
    const text = UTF8ToString(line);
    if (level >= 3) console.error(text);
    else if (level == 2) console.warn(text);
    else if (level == 1) console.info(text);
    else console.debug(text);
});
// clang-format on

namespace rs::web {

void ConsoleLogSink::write(LogLevel level, std::string_view tag, std::string_view message) {
    // Indexed by the level's number, so the order must follow LogLevel: 2 gives 'W' here and
    // console.warn in rs_console_line.
    static constexpr char kLetters[] = {'D', 'I', 'W', 'E'};
    const int n = static_cast<int>(level);
    std::string line;
    line.reserve(tag.size() + message.size() + 3);
    line += kLetters[n];
    line += '/';
    line += tag;
    line += ": ";
    line += message;
    rs_console_line(n, line.c_str());
}

}  // namespace rs::web
