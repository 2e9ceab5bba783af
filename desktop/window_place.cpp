#include "desktop/window_place.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace rs::desktop {
namespace {

constexpr const char* kHeader = "rowshift window 1";
constexpr int kMinSide = 16;
constexpr int kMaxSide = 16384;
/// Screen coordinates beyond this are no place at all (damage rather than a far screen).
constexpr int kMaxCoordinate = 1 << 20;
constexpr std::size_t kMaxFileBytes = 4096;
/// The strip along the window's top that must be on a screen: the height of a title bar, and
/// at least this much of its width.
constexpr int kGrabHeight = 32;
constexpr int kGrabWidth = 64;

bool toInt(const std::string& s, int& out) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

int overlap(int a0, int a1, int b0, int b1) {
    return std::max(0, std::min(a1, b1) - std::max(a0, b0));
}

}  // namespace

std::string windowPlaceFile(const std::string& folder) {
    if (folder.empty() || folder.back() == '/') return folder + "window.txt";
    return folder + "/window.txt";
}

std::optional<WindowPlace> readWindowPlace(const std::string& path, std::string* why) {
    auto fail = [why](const std::string& reason) -> std::optional<WindowPlace> {
        if (why != nullptr) *why = reason;
        return std::nullopt;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("no file");
    std::string text(kMaxFileBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxFileBytes) return fail("too large");

    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != kHeader) return fail("not a window place file");
    WindowPlace place;
    struct Field {
        const char* key;
        int* value;
        bool seen;
    };
    Field fields[] = {{"x", &place.x, false},
                      {"y", &place.y, false},
                      {"width", &place.width, false},
                      {"height", &place.height, false}};
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) return fail("a line without '='");
        const std::string key = line.substr(0, eq);
        Field* field = nullptr;
        for (Field& f : fields) {
            if (key == f.key) field = &f;
        }
        if (field == nullptr) return fail("unknown key \"" + key + "\"");
        if (field->seen) return fail("\"" + key + "\" twice");
        if (!toInt(line.substr(eq + 1), *field->value)) return fail("\"" + key + "\" not a number");
        field->seen = true;
    }
    for (const Field& f : fields) {
        if (!f.seen) return fail(std::string("no \"") + f.key + "\"");
    }
    if (place.width < kMinSide || place.height < kMinSide || place.width > kMaxSide ||
        place.height > kMaxSide) {
        return fail("a size no window has");
    }
    if (std::abs(place.x) > kMaxCoordinate || std::abs(place.y) > kMaxCoordinate) {
        return fail("a position no screen has");
    }
    return place;
}

bool writeWindowPlace(const std::string& path, const WindowPlace& place) {
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << kHeader << "\nx=" << place.x << "\ny=" << place.y << "\nwidth=" << place.width
            << "\nheight=" << place.height << "\n";
        out.flush();
        if (!out) {
            out.close();
            ::unlink(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool placeIsOnScreen(const WindowPlace& place, const std::vector<ScreenArea>& screens) {
    const int grabWidth = std::min(place.width, kGrabWidth);
    const int grabHeight = std::min(place.height, kGrabHeight);
    for (const ScreenArea& s : screens) {
        const int w = overlap(place.x, place.x + place.width, s.x, s.x + s.width);
        const int h = overlap(place.y, place.y + grabHeight, s.y, s.y + s.height);
        // The top edge itself must be on this screen, not only the strip below it.
        const bool topOn = place.y >= s.y && place.y < s.y + s.height;
        if (topOn && w >= grabWidth && h >= grabHeight) return true;
    }
    return false;
}

}  // namespace rs::desktop
