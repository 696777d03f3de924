// Where the window opens: its outer corner at the place initwindow was given, out from under the
// panels of the work area.
#pragma once

struct SDL_Window;

// Before the window is shown: (left, top) moved onto a monitor and into its part of the work
// area, and the window put there.
void open_place(SDL_Window* window, int* left, int* top);
// Once it is shown: the window manager may frame the window; its outer corner goes to (left, top).
void place_outer_corner(SDL_Window* window, int left, int top);
