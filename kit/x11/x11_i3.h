// i3 tiles a window when the user toggles it out of floating (Mod+Shift+space), and then refuses
// every size the window asks for: only a command on i3's own socket floats it again.
#pragma once
#include <X11/Xlib.h>

// Under i3 (its socket named on the root), asks i3 to float the window: i3 puts it back at its
// floating size and place. False where no i3 runs or it did not answer.
bool x11_i3_float(Display* dpy, Window win);
// i3 runs on this display: its socket is named on the root.
bool x11_i3_running(Display* dpy);
