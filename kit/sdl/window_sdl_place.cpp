// The window's place on the screen.
#include "kit/sdl/window_sdl_place.h"

#include <SDL.h>

#include "kit/sdl/window_sdl_x11.h"

void place_window(SDL_Window* window, int left, int top) {
    // Before the window is framed, a position is its outer corner.
    const int asked_left = left, asked_top = top;
    if (x11_open_place(window, &left, &top) && (left != asked_left || top != asked_top))
        SDL_SetWindowPosition(window, left, top);
    x11_show_without_focus(window);
    // Once shown, the window manager may have framed it: the frame's corner goes to the place.
    int border_top = 0, border_left = 0, border_bottom = 0, border_right = 0;
    SDL_GetWindowBordersSize(window, &border_top, &border_left, &border_bottom, &border_right);
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    if (x != left + border_left || y != top + border_top)
        SDL_SetWindowPosition(window, left + border_left, top + border_top);
}
