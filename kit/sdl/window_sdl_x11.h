// The SDL window's way to the shared X11 window-manager helpers (kit/x11/window_x11.h): the
// same calls on an SDL_Window, doing nothing (or only what SDL would do) on another driver.
#pragma once

struct SDL_Window;

// The desktop's X resources; null off X11.
const char* x11_resources(SDL_Window* window);
// Moves (left, top) onto a monitor that is there and into its part of the work area; false off
// X11.
bool x11_open_place(SDL_Window* window, int* left, int* top);
void x11_show_without_focus(SDL_Window* window);
void x11_window_changed(SDL_Window* window, int fixed_width, int fixed_height);
