// What the SDL window needs of an X11 window manager beyond SDL's own requests: it opens at the
// work area's corner without taking the keyboard focus, and keeps its fixed size. Every call
// does nothing (or only what SDL would do) on another video driver.
#pragma once

struct SDL_Window;

// The top-left corner of the work area that the window manager announces, (0, 0) without one.
void x11_work_area_corner(SDL_Window* window, int* x, int* y);
// Shows the hidden window without moving the keyboard focus away from where it is.
void x11_show_without_focus(SDL_Window* window);
// Called whenever the window was moved, resized or maximised: a size other than the fixed one,
// a maximised or a fullscreen state are undone at once, the window back at its place; a move at
// the fixed size is the user's and stays.
void x11_window_changed(SDL_Window* window, int fixed_width, int fixed_height);
