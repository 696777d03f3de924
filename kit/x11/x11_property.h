// An X property of 32-bit items (CARDINAL, ATOM, WINDOW), as Xlib hands them: one long each.
// Read by the window's dealings with window managers, and by the tests that set up a desktop.
#pragma once
#include <X11/Xlib.h>

#include <vector>

// The items of property `name` on w, when it has the type asked for; none otherwise.
inline std::vector<long> x11_longs(Display* dpy, Window w, const char* name, Atom type) {
    Atom got_type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> items;
    if (XGetWindowProperty(dpy, w, XInternAtom(dpy, name, False), 0, 1024, False, type, &got_type,
                           &format, &count, &after, &data) == Success &&
        data && got_type == type && format == 32) {
        const long* values = reinterpret_cast<const long*>(data);
        items.assign(values, values + count);
    }
    if (data) XFree(data);
    return items;
}
