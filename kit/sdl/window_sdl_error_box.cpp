// "Error" boxes through SDL's simple message box, or on standard error where no window system
// can show one.
#include <SDL.h>

#include <cstdio>

#include "kit/sdl/window_sdl.h"
#include "kit/sdl/window_sdl_driver.h"

void sdl_error_box(const char* title, const char* text) {
    std::fflush(stdout); // what the console said so far comes before the box or its text
    // SDL may hand the box to a helper program that fails where no window system answers and
    // still report success: the box is tried only where a window system is reachable.
    if (!window_system_reachable() ||
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr) != 0)
        std::fprintf(stderr, "%s: %s\n", title, text);
}
