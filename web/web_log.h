#pragma once

#include "engine/log.h"

namespace rs::web {

/// Log lines on the browser's console, at the console level of their own level
/// ("W/settings: ..." goes to console.warn).
class ConsoleLogSink : public LogSink {
public:
    void write(LogLevel level, std::string_view tag, std::string_view message) override;
};

}  // namespace rs::web
