// Where the window opens: its outer corner at the place initwindow was given, out from under the
// panels of the work area.
#pragma once

struct SDL_Window;

// Shows the hidden window, leaving the keyboard focus where it is, with its outer corner at
// (left, top) moved onto a monitor that is there and into its part of the work area.
void place_window(SDL_Window* window, int left, int top);
