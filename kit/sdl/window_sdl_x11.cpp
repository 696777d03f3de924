// The SDL window's X11 display and window handed to the shared window-manager helpers.
#include "kit/sdl/window_sdl_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include "kit/x11/window_x11.h"

namespace {

bool x11_of(SDL_Window* window, X11Window* out) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    *out = {info.info.x11.display, info.info.x11.window};
    return true;
}

} // namespace

void x11_work_area_corner(SDL_Window* window, int* x, int* y) {
    X11Window xw{};
    if (!x11_of(window, &xw)) {
        *x = *y = 0;
        return;
    }
    x11_work_area_corner(xw.dpy, x, y);
}

void x11_show_without_focus(SDL_Window* window) {
    X11Window xw{};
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
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    x11_window_changed(xw, w, h, fixed_width, fixed_height);
}
