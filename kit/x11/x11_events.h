// X events turned into what the core and the window need: mouse reports (the press's own
// position and time), the core's keys, repaints on exposure, a fixed size, a close.
#pragma once
#include <X11/Xlib.h>

#include "kit/x11/x11_image.h"

struct X11Served {
    Display* dpy = nullptr;
    Window win = None;
    int zoom = 1;
    bool close_ends_process = true;
    bool buttons_apart = false; // the buttons come on a connection of their own (x11_buttons.h)
    Atom protocols = None, delete_window = None, wm_state = None;
    Atom icccm_state = None; // WM_STATE, which shading and iconifying change
    X11Image image;
    bool keys_down[256] = {}; // a press of a key already down is its repeat
};

// One event, on the window thread.
void x11_on_event(X11Served& w, XEvent& e);
