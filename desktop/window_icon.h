#pragma once

struct SDL_Window;

namespace rs::desktop {

/// Gives `window` the program's icon (the one installed for the menu entry). False, with a
/// debug line, when it cannot; the window works all the same.
bool setWindowIcon(SDL_Window* window);

}  // namespace rs::desktop
