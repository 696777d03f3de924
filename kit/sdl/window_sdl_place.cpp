// The window's place on the screen.
#include "kit/sdl/window_sdl_place.h"

#include <SDL.h>

#include "kit/sdl/window_sdl_x11.h"

void place_window(SDL_Window* window, int left, int top) {
    // Before the window is framed, a position is its outer corner.
    int area_x = 0, area_y = 0;
    x11_work_area_corner(window, &area_x, &area_y);
    if (left < area_x || top < area_y) {
        left = left > area_x ? left : area_x;
        top = top > area_y ? top : area_y;
        SDL_SetWindowPosition(window, left, top);
    }
    x11_show_without_focus(window);
    // Once shown, the window manager may have framed it: the frame's corner goes to the place.
    int border_top = 0, border_left = 0, border_bottom = 0, border_right = 0;
    SDL_GetWindowBordersSize(window, &border_top, &border_left, &border_bottom, &border_right);
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    if (x != left + border_left || y != top + border_top)
        SDL_SetWindowPosition(window, left + border_left, top + border_top);
}
