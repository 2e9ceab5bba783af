/*
 * Decodes the PNG linked into the program and hands it to SDL as the window's icon.
 */
#include "desktop/window_icon.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstddef>

#include "engine/log.h"

namespace rs::desktop {

extern const unsigned char kWindowIconPng[];
extern const std::size_t kWindowIconPngSize;

bool setWindowIcon(SDL_Window* window) {
    if (window == nullptr) return false;
    SDL_RWops* rw = SDL_RWFromConstMem(kWindowIconPng, static_cast<int>(kWindowIconPngSize));
    // The 1 makes SDL_image close `rw`, also when decoding fails.
    SDL_Surface* icon = rw != nullptr ? IMG_Load_RW(rw, 1) : nullptr;
    if (icon == nullptr) {
        RS_LOGD("desktop", "no window icon: %s", IMG_GetError());
        return false;
    }
    SDL_SetWindowIcon(window, icon);
    // SDL keeps its own copy of the picture.
    SDL_FreeSurface(icon);
    return true;
}

}  // namespace rs::desktop
