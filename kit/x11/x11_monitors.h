// The monitors as RandR 1.5 lays them out on the screen (its GetMonitors), in root pixels; the
// whole screen where RandR names none.
#pragma once
#include <X11/Xlib.h>

#include <vector>

struct X11Box {
    int x = 0, y = 0, width = 0, height = 0;
    bool holds(int px, int py) const {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
};

// The primary first, then the others in RandR's order.
std::vector<X11Box> x11_monitors(Display* dpy);
// The monitor a root point is on (the first that holds it); for a point on none (beside them,
// or between two that leave a gap), the nearest.
X11Box x11_monitor_at(Display* dpy, int x, int y);
