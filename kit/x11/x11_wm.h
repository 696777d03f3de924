// What the window needs of an X11 window manager beyond its own requests: a name and a fixed
// size, opening on a monitor that is there, at its part of the work area, without taking the
// keyboard focus, and keeping its fixed size. Plain Xlib on the window's connection.
#pragma once
#include <X11/Xlib.h>

// The window's title (also as UTF-8), its class and its process.
void x11_wm_name(Display* dpy, Window win, const char* title);
// Size hints that fix its size at width x height, at the place asked.
void x11_wm_fix_size(Display* dpy, Window win, int width, int height);
// Where the window's outer corner opens, given the asked place: on the monitor (RandR's) the
// place is on, out from under the panels of the work area; a place on no monitor goes to the
// work area's corner of the monitor the pointer is on, else the primary's. Only monitors that
// the work area reaches count, where it reaches any (else the window manager would pull the
// window partly off its monitor).
void x11_wm_place(Display* dpy, int* left, int* top);
// Shows the hidden window without moving the keyboard focus away from where it is, raised over
// the windows already open: map(context) maps it and returns once it is mapped. The window
// manager never gives it the keyboard itself: it offers it (WM_TAKE_FOCUS), and the window
// takes it or not (kit/x11/x11_input.h); under_i3 says i3 runs (x11_i3_running), which reads
// the offers it may make only before the map. The window must select PropertyChangeMask, and
// map must leave every other event queued. Returns the server's time just before the map: an
// offer stamped no later is the map's own.
Time x11_wm_show_without_focus(Display* dpy, Window win, bool under_i3, void (*map)(void*),
                               void* context);
// The X server is XWayland, a Wayland compositor's: it has the extension of that name (from
// XWayland 23.1) or names its RandR outputs XWAYLAND0, XWAYLAND1...
bool x11_wm_on_xwayland(Display* dpy);
// Once shown (the window thread not yet reading its events), a window manager may have framed
// or moved it: the frame's corner goes to the place. Not under i3, which centres a floating
// window wherever it asks to be and announces neither a work area nor its frames' extents: a
// move there puts the client at the place and i3's title bar above the screen, and i3 centres
// the window again when the user floats it anew (under_i3: x11_i3_running's answer).
void x11_wm_frame_to_place(Display* dpy, Window win, bool under_i3, int left, int top);
// Called whenever the window was moved, resized, maximised or its window-manager state changed: a
// size other than the fixed one (as the server has it), a maximised or a fullscreen state are
// undone at once, the window back at its place; a move at the fixed size is the user's and stays,
// and the size hints' place follows it.
void x11_wm_keep_size(Display* dpy, Window win, int fixed_width, int fixed_height);
// From now on an X error about win (another program destroyed the window: xdotool windowclose
// does) ends the run as a close does, whatever the close flag says: nothing is left to serve.
void x11_wm_end_if_destroyed(Window win);
