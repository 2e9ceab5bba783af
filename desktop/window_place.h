#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rs::desktop {

/// Where the window stood and how large it was, in screen coordinates, as SDL gives and takes
/// them: its drawing area (the frame not counted), and the frame's left and top edges as
/// SDL_GetWindowBordersSize gives them (0 without a frame).
struct WindowPlace {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int borderLeft = 0;
    int borderTop = 0;
    /// The frame's top-left corner.
    int frameX() const { return x - borderLeft; }
    int frameY() const { return y - borderTop; }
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

/// What the place file held at start.
struct KeptPlace {
    /// nullopt when there is none to use: the file is missing, damaged or holds sizes no window
    /// has.
    std::optional<WindowPlace> place;
    /// Why there is none; empty when the file is missing (a first run).
    std::string why;
    /// False when something else than a regular file has the name (a FIFO, a device, a
    /// folder): it is left alone, and the place is not kept there.
    bool replaceable = true;
};

/// Reads the place writeWindowPlace wrote. It never blocks (see readWholeFile()).
KeptPlace readWindowPlace(const std::string& path);

/// Writes the place whole or not at all, as writeWholeFile() does. False, with the reason in
/// `why`, when it cannot.
bool writeWindowPlace(const std::string& path, const WindowPlace& place,
                      std::string* why = nullptr);

/// Whether a window put at `place` could be seen and grabbed: a good part of its top edge,
/// where the title bar is, lies on one of `screens`.
bool placeIsOnScreen(const WindowPlace& place, const std::vector<ScreenArea>& screens);

}  // namespace rs::desktop
