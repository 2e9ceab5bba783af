#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace rs {

namespace {

class StderrSink : public LogSink {
public:
    void write(LogLevel level, std::string_view tag, std::string_view message) override {
        static constexpr char kLetters[] = {'D', 'I', 'W', 'E'};
        std::fprintf(stderr, "%c/%.*s: %.*s\n", kLetters[static_cast<int>(level)],
                     static_cast<int>(tag.size()), tag.data(), static_cast<int>(message.size()),
                     message.data());
    }
};

struct LogState {
    StderrSink stderrSink;
    LogSink* sink = nullptr;
    LogLevel level = LogLevel::Info;
};

LogState& state() {
    static LogState s;
    return s;
}

std::string vformat(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    char small[256];
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, n);
    std::vector<char> big(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, args);
    return std::string(big.data(), n);
}

}  // namespace

LogSink* setLogSink(LogSink* sink) {
    LogSink* previous = state().sink;
    state().sink = sink;
    return previous;
}

void setLogLevel(LogLevel level) {
    state().level = level;
}

LogLevel logLevel() {
    return state().level;
}

bool parseLogLevel(std::string_view text, LogLevel& out) {
    if (text == "debug") {
        out = LogLevel::Debug;
    } else if (text == "info") {
        out = LogLevel::Info;
    } else if (text == "warn") {
        out = LogLevel::Warn;
    } else if (text == "error") {
        out = LogLevel::Error;
    } else {
        return false;
    }
    return true;
}

void logf(LogLevel level, const char* tag, const char* format, ...) {
    LogState& s = state();
    if (static_cast<int>(level) < static_cast<int>(s.level)) return;
    va_list args;
    va_start(args, format);
    const std::string message = vformat(format, args);
    va_end(args);
    LogSink* sink = s.sink ? s.sink : &s.stderrSink;
    sink->write(level, tag ? tag : "", message);
}

std::string formatString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    return text;
}

}  // namespace rs
