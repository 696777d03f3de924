// The RandR requests the window makes (its monitors, its outputs' names), sent with Xlib's own
// request and reply calls rather than through libXrandr: the program loads neither libXrandr
// nor libXrender at its start, and asks nothing of the Generic Event extension, which it never
// uses. An error RandR answers (a server without RandR 1.5, an output gone between two
// requests) is a false return, never the process's end.
#pragma once
#include <X11/Xlib.h>

#include <string>
#include <vector>

struct X11RandrMonitor {
    int x = 0, y = 0, width = 0, height = 0;
    bool primary = false;
};

// The active monitors on the screen, in root pixels and RandR's order; false where the server
// has no RandR or gives no monitor list.
bool x11_randr_monitors(Display* dpy, std::vector<X11RandrMonitor>* out);
// The names of the screen's outputs (its current resources); false where the server has no
// RandR or gives no resources.
bool x11_randr_output_names(Display* dpy, std::vector<std::string>* out);
// One output's name; false where there is no such output (it went since it was listed).
bool x11_randr_output_name(Display* dpy, unsigned long output, std::string* name);
