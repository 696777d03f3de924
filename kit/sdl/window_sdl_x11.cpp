// The SDL window's X11 display and window handed to the shared window-manager helpers.
#include "kit/sdl/window_sdl_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include "kit/x11/window_x11.h"

namespace {

bool x11_of(SDL_Window* window, X11Window* out) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo reads the version the caller compiled against, so it must be filled in
    // first or the call fails.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    *out = {info.info.x11.display, info.info.x11.window};
    return true;
}

} // namespace

const char* x11_resources(SDL_Window* window) {
    X11Window xw{};
    // The display argument picks the shared helper's overload, so this is no recursion.
    return x11_of(window, &xw) ? x11_resources(xw.dpy) : nullptr;
}

// On false, left and top keep the asked values, which place_window then uses as they are.
bool x11_open_place(SDL_Window* window, int* left, int* top) {
    X11Window xw{};
    if (!x11_of(window, &xw)) return false;
    x11_open_place(xw.dpy, left, top);
    return true;
}

void x11_show_without_focus(SDL_Window* window) {
    X11Window xw{};
    // place_window has no other call that shows the window, so it must appear here off X11 too.
    if (!x11_of(window, &xw)) {
        SDL_ShowWindow(window);
        return;
    }
    x11_show_without_focus(
        xw, [](void* w) { SDL_ShowWindow(static_cast<SDL_Window*>(w)); }, window);
}

void x11_window_changed(SDL_Window* window, int fixed_width, int fixed_height) {
    X11Window xw{};
    if (!x11_of(window, &xw)) return;
    x11_window_changed(xw, fixed_width, fixed_height);
}
