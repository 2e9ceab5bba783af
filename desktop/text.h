#pragma once

// The number and file-name checks shared by the command line and the script parser: a whole
// text must be the number, nothing before or after it.

#include <charconv>
#include <cmath>
#include <cstdint>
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

}  // namespace rs::desktop
