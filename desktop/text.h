#pragma once

// The number and file-name checks shared by the command line and the script parser (a whole
// text must be the number, nothing before or after it), and how both show a word they refuse.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace rs::desktop {

template <class Int>
bool parseWhole(std::string_view s, Int& out) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

/// A finite float.
inline bool parseFinite(std::string_view s, float& out) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

/// A picture file name: something, then ".png" in any case.
inline bool endsWithPng(std::string_view s) {
    if (s.size() < 5) return false;
    const std::string_view tail = s.substr(s.size() - 4);
    constexpr std::string_view kPng = ".png";
    for (std::size_t i = 0; i < kPng.size(); ++i) {
        const char c =
            tail[i] >= 'A' && tail[i] <= 'Z' ? static_cast<char>(tail[i] - 'A' + 'a') : tail[i];
        if (c != kPng[i]) return false;
    }
    return true;
}

/// A word for a message, in quotes: bytes that are not printable ASCII as \xNN (a script or a
/// command line must not send escapes to the terminal), and a long word cut short.
inline std::string quoted(std::string_view s) {
    constexpr std::size_t kMaxShown = 40;
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size() && i < kMaxShown; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    if (s.size() > kMaxShown) out += "...";
    return out + "\"";
}

}  // namespace rs::desktop
