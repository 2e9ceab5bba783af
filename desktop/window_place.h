#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rs::desktop {

/// Where the window stood and how large it was, in screen coordinates (its drawing area, the
/// frame not counted), as SDL gives and takes them.
struct WindowPlace {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
};

/// A screen's area in the same coordinates.
struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

/// The file in the per-user data folder that keeps the window's place between runs, beside
/// the game's settings file but apart from it: "window.txt".
std::string windowPlaceFile(const std::string& folder);

/// The place written by writeWindowPlace; nullopt (with the reason in `why`) when the file is
/// missing, damaged or holds sizes no window has.
std::optional<WindowPlace> readWindowPlace(const std::string& path, std::string* why = nullptr);

/// Writes the place whole or not at all (a new file renamed over the old). False when it
/// cannot.
bool writeWindowPlace(const std::string& path, const WindowPlace& place);

/// Whether a window put at `place` could be seen and grabbed: a good part of its top edge,
/// where the title bar is, lies on one of `screens`.
bool placeIsOnScreen(const WindowPlace& place, const std::vector<ScreenArea>& screens);

}  // namespace rs::desktop
