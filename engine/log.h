#pragma once

#include <string>
#include <string_view>

namespace rs {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3 };

/// Where log lines go. The default sink writes "LEVEL/tag: message" lines to stderr.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(LogLevel level, std::string_view tag, std::string_view message) = 0;
};

/// Installs `sink` (not owned; nullptr restores stderr). Returns the previous sink.
LogSink* setLogSink(LogSink* sink);
/// Lines below `level` are dropped before they are formatted.
void setLogLevel(LogLevel level);
LogLevel logLevel();
/// Parses "debug", "info", "warn", "error"; false for anything else.
bool parseLogLevel(std::string_view text, LogLevel& out);

/// printf-style device log line.
void logf(LogLevel level, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

/// snprintf into a std::string.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace rs

#define RS_LOGD(tag, ...) ::rs::logf(::rs::LogLevel::Debug, tag, __VA_ARGS__)
#define RS_LOGI(tag, ...) ::rs::logf(::rs::LogLevel::Info, tag, __VA_ARGS__)
#define RS_LOGW(tag, ...) ::rs::logf(::rs::LogLevel::Warn, tag, __VA_ARGS__)
#define RS_LOGE(tag, ...) ::rs::logf(::rs::LogLevel::Error, tag, __VA_ARGS__)
