// The SDL window's way to the shared X11 window-manager helpers (kit/x11/window_x11.h): the
// same calls on an SDL_Window, doing nothing (or only what SDL would do) on another driver.
#pragma once

struct SDL_Window;

void x11_work_area_corner(SDL_Window* window, int* x, int* y);
void x11_show_without_focus(SDL_Window* window);
void x11_window_changed(SDL_Window* window, int fixed_width, int fixed_height);
