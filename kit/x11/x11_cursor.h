// The pointer's image over the window: the desktop cursor theme's arrow.
#pragma once
#include <X11/Xlib.h>

// Gives the window the arrow (left_ptr) of the cursor theme libXcursor finds, as other
// programs show it: the theme XCURSOR_THEME or the Xcursor.theme resource names, at the size
// XCURSOR_SIZE, Xcursor.size or the screen's resolution gives. Without libXcursor or a theme,
// the cursor font's arrow. Called on the window thread once the window is shown: neither the
// library nor the theme's files stand on the way to the first prompt.
void x11_cursor_set(Display* dpy, Window win);
