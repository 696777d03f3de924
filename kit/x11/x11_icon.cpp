// _NET_WM_ICON: the build's items (kit/icon/icon.h), one CARDINAL each.
#include "kit/x11/x11_icon.h"

#include <X11/Xatom.h>

#include "kit/icon/icon.h"

void x11_icon_set(Display* dpy, Window win) {
    XChangeProperty(dpy, win, XInternAtom(dpy, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(velmora_icon_items),
                    static_cast<int>(velmora_icon_item_count));
}
