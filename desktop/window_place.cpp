#include "desktop/window_place.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <sstream>

#include "engine/whole_file.h"

namespace rs::desktop {
namespace {

constexpr const char* kHeader = "rowshift window 1";
constexpr int kMinSide = 16;
constexpr int kMaxSide = 16384;
/// Screen coordinates beyond this are no place at all (damage rather than a far screen).
constexpr int kMaxCoordinate = 1 << 20;
constexpr std::size_t kMaxFileBytes = 4096;
/// A frame's edge wider than this is damage.
constexpr int kMaxBorder = 1024;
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

KeptPlace readWindowPlace(const std::string& path) {
    KeptPlace kept;
    auto fail = [&kept](std::string reason) {
        kept.why = std::move(reason);
        return kept;
    };
    const FileText file = readWholeFile(path, kMaxFileBytes);
    switch (file.outcome) {
        case FileText::Outcome::Read:
            break;
        case FileText::Outcome::Missing:
            return kept;
        case FileText::Outcome::NotAFile:
            kept.replaceable = false;
            return fail(file.reason);
        case FileText::Outcome::TooLarge:
        case FileText::Outcome::Failed:
            return fail(file.reason);
    }

    std::istringstream lines(file.text);
    std::string line;
    if (!std::getline(lines, line) || line != kHeader) return fail("not a window place file");
    WindowPlace place;
    struct Field {
        const char* key;
        int* value;
        bool required;
        bool seen;
    };
    // The frame's edges came later: a file without them is of a window without a frame.
    Field fields[] = {{"x", &place.x, true, false},
                      {"y", &place.y, true, false},
                      {"width", &place.width, true, false},
                      {"height", &place.height, true, false},
                      {"border-left", &place.borderLeft, false, false},
                      {"border-top", &place.borderTop, false, false}};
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
        if (f.required && !f.seen) return fail(std::string("no \"") + f.key + "\"");
    }
    if (place.width < kMinSide || place.height < kMinSide || place.width > kMaxSide ||
        place.height > kMaxSide) {
        return fail("a size no window has");
    }
    if (std::abs(place.x) > kMaxCoordinate || std::abs(place.y) > kMaxCoordinate) {
        return fail("a position no screen has");
    }
    if (place.borderLeft < 0 || place.borderTop < 0 || place.borderLeft > kMaxBorder ||
        place.borderTop > kMaxBorder) {
        return fail("a frame no window has");
    }
    kept.place = place;
    return kept;
}

bool writeWindowPlace(const std::string& path, const WindowPlace& place, std::string* why) {
    std::ostringstream text;
    text << kHeader << "\nx=" << place.x << "\ny=" << place.y << "\nwidth=" << place.width
         << "\nheight=" << place.height << "\nborder-left=" << place.borderLeft
         << "\nborder-top=" << place.borderTop << "\n";
    // Left by writes that earlier runs had killed part way.
    removeStaleTemporaries(path);
    const FileWrite w = writeWholeFile(path, text.str());
    // A folder that could not be synced still holds the new place: good enough for a window.
    if (w.outcome != FileWrite::Outcome::Failed) return true;
    if (why != nullptr) *why = w.reason;
    return false;
}

bool placeIsOnScreen(const WindowPlace& place, const std::vector<ScreenArea>& screens) {
    // The frame's top, where a title bar is, or the drawing area's when it has no frame.
    const int left = place.frameX();
    const int top = place.frameY();
    const int right = place.x + place.width;
    const int grabWidth = std::min(right - left, kGrabWidth);
    const int grabHeight = std::min(place.y + place.height - top, kGrabHeight);
    for (const ScreenArea& s : screens) {
        const int w = overlap(left, right, s.x, s.x + s.width);
        const int h = overlap(top, top + grabHeight, s.y, s.y + s.height);
        // The top edge itself must be on this screen, not only the strip below it.
        const bool topOn = top >= s.y && top < s.y + s.height;
        if (topOn && w >= grabWidth && h >= grabHeight) return true;
    }
    return false;
}

}  // namespace rs::desktop
