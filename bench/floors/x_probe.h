// What the probes that drive a program's window under the X server of $DISPLAY share: its
// processor time, its window found by title, a pixel read back from the server.
#pragma once
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <unistd.h>

#include "probe_child.h"

// Processor time of every thread of the process, in nanoseconds: the scheduler's account of its
// time on a processor, user and system alike. -1 when the process cannot be read.
inline double cpu_ns(pid_t pid) {
    double total = 0;
    const std::string base = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(base.c_str());
    if (!d) return -1;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream f(base + "/" + e->d_name + "/schedstat");
        double ns = 0;
        if (f >> ns) total += ns;
    }
    closedir(d);
    return total;
}

// The viewable top-level window of that title, once it is there (5 s at most); 0 if it never is.
inline Window find_window(Display* d, const char* title) {
    for (int tries = 0; tries < 500; ++tries) {
        Window root_ret, parent, *kids = nullptr;
        unsigned n = 0;
        XQueryTree(d, DefaultRootWindow(d), &root_ret, &parent, &kids, &n);
        Window found = 0;
        for (unsigned i = 0; i < n && !found; ++i) {
            XWindowAttributes a;
            char* name = nullptr;
            if (XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable &&
                XFetchName(d, kids[i], &name) && name) {
                if (std::strcmp(name, title) == 0) found = kids[i];
                XFree(name);
            }
        }
        if (kids) XFree(kids);
        if (found) return found;
        sleep_ms(10);
    }
    return 0;
}

inline std::uint32_t pixel(Display* d, Window w, int x, int y) {
    XImage* im = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!im) return 0;
    const std::uint32_t v = std::uint32_t(XGetPixel(im, 0, 0)) & 0xFFFFFF;
    XDestroyImage(im);
    return v;
}
