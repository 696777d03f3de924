// The window's integer zoom on an X display: the one place that chooses it.
#pragma once
#include <X11/Xlib.h>

// Screen pixels per picture pixel, each way: the desktop's integer scale (VELMORA_SCALE,
// GDK_SCALE, Xft.dpi / 96), no more than the screen holds.
int x11_choose_scale(Display* dpy);
