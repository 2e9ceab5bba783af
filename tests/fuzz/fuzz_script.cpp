// Run scripts from any bytes: the whole-script parser, the line reader and the one-line parser
// agree, a refusal's reason is short and printable, and every command's description parses
// back to the same command.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/script.h"

namespace {

using rs::desktop::ScriptCommand;

bool same(const ScriptCommand& a, const ScriptCommand& b) {
    return a.kind == b.kind && a.line == b.line && a.frames == b.frames && a.id == b.id &&
           a.code == b.code && a.path == b.path &&
           (a.x == b.x || (std::isnan(a.x) && std::isnan(b.x))) &&
           (a.y == b.y || (std::isnan(a.y) && std::isnan(b.y))) &&
           (a.value == b.value || (std::isnan(a.value) && std::isnan(b.value)));
}

// Descriptions print numbers with six digits: near enough is the same number.
bool near(float a, float b) {
    return std::isfinite(a) && std::isfinite(b) &&
           std::fabs(a - b) <= 1e-5f * std::fmax(std::fabs(a), std::fabs(b)) + 1e-30f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptCommand> all;
    rs::desktop::ScriptError whole;
    const bool ok = rs::desktop::parseScript(text, all, whole);
    if (ok != (whole.line == 0)) __builtin_trap();

    rs::desktop::ScriptReader reader(text);
    ScriptCommand c;
    rs::desktop::ScriptError error;
    std::size_t n = 0;
    while (reader.next(c, error)) {
        if (n >= all.size() || !same(all[n], c)) __builtin_trap();
        ++n;
    }
    if (n != all.size() || error.line != whole.line || error.message != whole.message) {
        __builtin_trap();
    }
    if (!ok && whole.message.empty()) __builtin_trap();  // refused without saying why
    // The reason goes to a terminal: short, and nothing of the script that is not printable.
    if (whole.message.size() > 300) __builtin_trap();
    for (const char ch : whole.message) {
        const auto u = static_cast<unsigned char>(ch);
        if (u < 0x20 || u >= 0x7f) __builtin_trap();
    }

    for (const ScriptCommand& command : all) {
        const std::string described = rs::desktop::describe(command);
        ScriptCommand back;
        std::string why;
        if (rs::desktop::parseScriptLine(described, back, why) !=
            rs::desktop::LineResult::Command) {
            __builtin_trap();
        }
        if (back.kind != command.kind || back.frames != command.frames || back.id != command.id ||
            back.code != command.code || back.path != command.path) {
            __builtin_trap();
        }
        if (!near(back.x, command.x) || !near(back.y, command.y) ||
            !near(back.value, command.value)) {
            __builtin_trap();
        }
    }
    return 0;
}
