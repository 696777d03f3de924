// _NET_WM_ICON: each size as its width, its height and its ARGB pixels row by row, one CARDINAL
// each (a long apiece, as Xlib takes 32-bit items), the sizes one after another.
#include "kit/x11/x11_icon.h"

#include <X11/Xatom.h>

#include <vector>

#include "kit/icon/icon.h"

void x11_icon_set(Display* dpy, Window win) {
    std::vector<long> items;
    for (const int size : {16, 32, 48, 64}) {
        const std::vector<std::uint32_t> pixels = icon_pixels(size);
        items.push_back(size);
        items.push_back(size);
        items.insert(items.end(), pixels.begin(), pixels.end());
    }
    XChangeProperty(dpy, win, XInternAtom(dpy, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(items.data()),
                    static_cast<int>(items.size()));
}
