// The choice of SDL's video driver, and what each driver is told.
#include "kit/sdl/window_sdl_driver.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "kit/sdl/window_sdl_start.h"

namespace {

// Where both an X display and a Wayland socket are given, X11 honours the window's place.
// When neither answers, SDL's own order of drivers is tried, whose failure tells why.
int first_driver_that_starts() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return SDL_Init(SDL_INIT_VIDEO);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    if (SDL_Init(SDL_INIT_VIDEO) == 0) return 0;
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    return SDL_Init(SDL_INIT_VIDEO);
}

} // namespace

int init_video() {
    const SparedStart spared;
    return first_driver_that_starts();
}

bool real_window_system(const char* driver) {
    static const char* const real[] = {"x11", "wayland", "windows", "cocoa"};
    for (const char* name : real)
        if (driver && std::strcmp(driver, name) == 0) return true;
    return false;
}

std::string no_window_system(const char* driver) {
    std::string why = "No window system is available (SDL could open only its \"";
    why += driver ? driver : "?";
    why += "\" video driver, which shows nothing on a screen)";
    SDL_VideoQuit();
    if (SDL_VideoInit("x11") != 0)
        why += std::string(": x11: ") + SDL_GetError();
    else
        SDL_VideoQuit();
    return why + ".";
}

// X11's native framebuffer is the fast path, with no GL behind it. Other drivers have none:
// there the window surface goes through a renderer.
void choose_framebuffer(const char* driver) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, std::strcmp(driver, "x11") == 0 ? "0" : "1");
}

bool window_system_reachable() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const bool real = real_window_system(SDL_GetCurrentVideoDriver());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return real;
}
