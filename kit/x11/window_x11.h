// What a window needs of an X11 window manager beyond its own requests: it opens at the work
// area's corner without taking the keyboard focus, and keeps its fixed size. Plain Xlib on the
// window's connection; the SDL backend reaches it through kit/sdl/window_sdl_x11.h.
#pragma once
#include <X11/Xlib.h>

struct X11Window {
    Display* dpy;
    Window win;
};

// The top-left corner of the work area that the window manager announces, (0, 0) without one.
void x11_work_area_corner(Display* dpy, int* x, int* y);
// Shows the hidden window without moving the keyboard focus away from where it is: map(context)
// maps it and returns once it is mapped.
void x11_show_without_focus(const X11Window& x, void (*map)(void*), void* context);
// Called whenever the window was moved, resized or maximised, with its size now (w x h): a size
// other than the fixed one, a maximised or a fullscreen state are undone at once, the window back
// at its place; a move at the fixed size is the user's and stays.
void x11_window_changed(const X11Window& x, int w, int h, int fixed_width, int fixed_height);
