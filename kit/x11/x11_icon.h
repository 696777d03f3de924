// The window's icon as panels and window switchers read it.
#pragma once
#include <X11/Xlib.h>

// Sets _NET_WM_ICON to Velmora's icon at 16, 32, 48 and 64 pixels, before the window is mapped.
void x11_icon_set(Display* dpy, Window win);
