// The window's integer zoom on an X display: the one place that chooses it.
#pragma once
#include <X11/Xlib.h>

// Picture pixels per screen pixel, each way; 1 until a HiDPI rule is plugged in here.
int x11_choose_scale(Display* dpy);
