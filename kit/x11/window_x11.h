// Interim, for the SDL backend's X11 half only (it goes with that half): the window-manager
// dealings of kit/x11/x11_wm.h under the names that half calls them by.
#pragma once
#include <X11/Xlib.h>

#include "kit/x11/x11_wm.h"

struct X11Window {
    Display* dpy;
    Window win;
};

inline const char* x11_resources(Display* dpy) {
    return XResourceManagerString(dpy);
}
inline void x11_open_place(Display* dpy, int* left, int* top) {
    x11_wm_place(dpy, left, top);
}
inline void x11_show_without_focus(const X11Window& x, void (*map)(void*), void* context) {
    x11_wm_show_without_focus(x.dpy, x.win, map, context);
}
inline void x11_window_changed(const X11Window& x, int fixed_width, int fixed_height) {
    x11_wm_keep_size(x.dpy, x.win, fixed_width, fixed_height);
}
inline void x11_end_if_destroyed(Window win) {
    x11_wm_end_if_destroyed(win);
}
