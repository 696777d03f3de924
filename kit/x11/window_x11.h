// What a window needs of an X11 window manager beyond its own requests: it opens on a monitor that
// is there, at its part of the work area, without taking the keyboard focus, and keeps its fixed
// size. Plain Xlib on the window's connection; the SDL backend reaches it through
// kit/sdl/window_sdl_x11.h.
#pragma once
#include <X11/Xlib.h>

struct X11Window {
    Display* dpy;
    Window win;
};

// The X resources the desktop has set (Xft.dpi among them); null without any.
const char* x11_resources(Display* dpy);
// Where the window's outer corner opens, given the asked place: on the monitor (RandR's) the
// place is on, out from under the panels of the work area; a place on no monitor goes to the
// work area's corner of the monitor the pointer is on, else the primary's.
void x11_open_place(Display* dpy, int* left, int* top);
// Shows the hidden window without moving the keyboard focus away from where it is, raised over
// the windows already open: map(context) maps it and returns once it is mapped.
void x11_show_without_focus(const X11Window& x, void (*map)(void*), void* context);
// Called whenever the window was moved, resized, maximised or its window-manager state changed: a
// size other than the fixed one (as the server has it), a maximised or a fullscreen state are
// undone at once, the window back at its place; a move at the fixed size is the user's and stays,
// and the size hints' place follows it.
void x11_window_changed(const X11Window& x, int fixed_width, int fixed_height);
// From now on an X error about win (another program destroyed the window: xdotool windowclose
// does) ends the run as a close does, whatever the close flag says: nothing is left to serve.
void x11_end_if_destroyed(Window win);
