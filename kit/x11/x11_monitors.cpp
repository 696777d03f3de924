// The monitors from RandR, asked anew each time: they change with xrandr, a plugged monitor or
// a changed layout, and are asked only when a window or a menu opens.
#include "kit/x11/x11_monitors.h"

#include <climits>

#include "kit/x11/x11_randr.h"

std::vector<X11Box> x11_monitors(Display* dpy) {
    std::vector<X11Box> found;
    std::vector<X11RandrMonitor> listed;
    x11_randr_monitors(dpy, &listed); // none where RandR gives none
    for (const X11RandrMonitor& m : listed) {
        if (m.width <= 0 || m.height <= 0) continue;
        const X11Box b{m.x, m.y, m.width, m.height};
        if (m.primary)
            found.insert(found.begin(), b);
        else
            found.push_back(b);
    }
    if (found.empty())
        found.push_back(
            {0, 0, DisplayWidth(dpy, DefaultScreen(dpy)), DisplayHeight(dpy, DefaultScreen(dpy))});
    return found;
}

namespace {

// How far a point is outside a box, along one axis.
long gap(int at, int low, int size) {
    if (at < low) return long(low) - at;
    if (at >= low + size) return long(at) - (low + size - 1);
    return 0;
}

} // namespace

X11Box x11_monitor_at(Display* dpy, int x, int y) {
    const std::vector<X11Box> monitors = x11_monitors(dpy);
    const X11Box* nearest = &monitors.front();
    long best = LONG_MAX;
    for (const X11Box& m : monitors) {
        if (m.holds(x, y)) return m;
        const long dx = gap(x, m.x, m.width), dy = gap(y, m.y, m.height);
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            nearest = &m;
        }
    }
    return *nearest;
}
