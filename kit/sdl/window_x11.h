// What the SDL window needs of an X11 window manager beyond SDL's own requests: it opens at the
// work area's corner without taking the keyboard focus, and keeps its fixed size. Every call
// does nothing (or only what SDL would do) on another video driver.
#pragma once

struct SDL_Window;

// The X resources the desktop has set (Xft.dpi among them); null without any or off X11.
const char* x11_resources(SDL_Window* window);
// Where the window's outer corner opens, given the asked place: on the monitor (RandR's) the
// place is on, out from under the panels of the work area; a place on no monitor goes to the
// work area's corner of the monitor the pointer is on, else the primary's. False off X11.
bool x11_open_place(SDL_Window* window, int* left, int* top);
// Shows the hidden window without moving the keyboard focus away from where it is.
void x11_show_without_focus(SDL_Window* window);
// Called whenever the window was moved, resized or maximised: a size other than the fixed one,
// a maximised or a fullscreen state are undone at once, the window back at its place; a move at
// the fixed size is the user's and stays.
void x11_window_changed(SDL_Window* window, int fixed_width, int fixed_height);
