// The settings file's text from any bytes: parsing refuses with a reason or gives values that
// survive being written and read again unchanged.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/file_settings.h"
#include "engine/log.h"

namespace {

class Quiet : public rs::LogSink {
public:
    void write(rs::LogLevel, std::string_view, std::string_view) override {}
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static Quiet quiet;
    rs::setLogSink(&quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, int, std::less<>> values;
    std::string reason;
    if (!rs::FileSettings::parse(text, values, reason)) {
        if (reason.empty()) __builtin_trap();  // refused without saying why
        return 0;
    }
    for (const auto& entry : values) {
        if (!rs::FileSettings::isValidKey(entry.first)) __builtin_trap();
    }
    std::map<std::string, int, std::less<>> again;
    if (!rs::FileSettings::parse(rs::FileSettings::serialize(values), again, reason)) {
        __builtin_trap();  // the store could not read back what it wrote
    }
    if (again != values) __builtin_trap();
    return 0;
}
