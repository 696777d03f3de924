// The monitors from RandR, asked anew each time: they change with xrandr, a plugged monitor or
// a changed layout, and are asked only when a window or a menu opens.
#include "kit/x11/x11_monitors.h"

#include <X11/extensions/Xrandr.h>

#include <climits>

std::vector<X11Box> x11_monitors(Display* dpy) {
    std::vector<X11Box> found;
    int event = 0, error = 0, count = 0;
    if (XRRQueryExtension(dpy, &event, &error)) {
        XRRMonitorInfo* m = XRRGetMonitors(dpy, DefaultRootWindow(dpy), True, &count);
        for (int i = 0; m && i < count; ++i) {
            if (m[i].width <= 0 || m[i].height <= 0) continue;
            const X11Box b{m[i].x, m[i].y, m[i].width, m[i].height};
            if (m[i].primary)
                found.insert(found.begin(), b);
            else
                found.push_back(b);
        }
        if (m) XRRFreeMonitors(m);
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
