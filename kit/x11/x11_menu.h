// The picture menu on X11: an override-redirect popup window of its own over the picture, as X
// desktop menus are, showing the core's menu image at the window's zoom. While it is up it
// holds the pointer and the keyboard (so a press anywhere comes to it, and none reaches the
// buttons' connection or a pick); it lets them go once it is shut and every button is up.
// Unmapping it exposes the picture, which is put again. Window thread only, under the
// connection's lock.
#pragma once
#include <X11/Xlib.h>

#include "kit/menu.h"
#include "kit/x11/x11_events.h"

// The right button's press comes to the window thread's connection through a passive grab,
// whichever connection takes the other buttons.
void x11_menu_watch(X11Served& w);
// Opens the menu at a picture point, after the right press was handed on as a report (its
// release is handed on too).
void x11_menu_open_at_press(X11Served& w, int x, int y);
// Shows what a key did to the menu.
void x11_menu_changed(X11Served& w, MenuChange change);
// A pointer event of the window thread's connection: true when the menu took it; else it is
// the caller's to hand on (the opening press's release, a press come after the menu shut).
bool x11_menu_pointer(X11Served& w, XEvent& e);
// True when the exposure is the popup's, which is put again.
bool x11_menu_expose(X11Served& w, const XExposeEvent& e);
// The keyboard went to another window outside a grab: the menu shuts.
void x11_menu_focus_lost(X11Served& w, const XFocusChangeEvent& e);
