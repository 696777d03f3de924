// The window's place on the screen.
#include "kit/sdl/window_sdl_place.h"

#include <SDL.h>

#include "kit/sdl/window_x11.h"

void place_outer_corner(SDL_Window* window, int left, int top) {
    int border_top = 0, border_left = 0, border_bottom = 0, border_right = 0;
    SDL_GetWindowBordersSize(window, &border_top, &border_left, &border_bottom, &border_right);
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    if (x != left + border_left || y != top + border_top)
        SDL_SetWindowPosition(window, left + border_left, top + border_top);
}

void open_place(SDL_Window* window, int* left, int* top) {
    const int asked_left = *left, asked_top = *top;
    if (!x11_open_place(window, left, top) || (*left == asked_left && *top == asked_top)) return;
    SDL_SetWindowPosition(window, *left, *top); // before the window is framed: its outer corner
}
