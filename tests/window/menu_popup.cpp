// Finding the menu's popup among the root's children.
#include "menu_popup.h"

#include <X11/Xatom.h>

Window shown_menu(XServer& x) {
    Display* d = x.display();
    const Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
    const Atom menu = XInternAtom(d, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False);
    Window root_back = 0, parent = 0, *children = nullptr, found = 0;
    unsigned count = 0;
    if (!XQueryTree(d, x.root(), &root_back, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable ||
            !a.override_redirect)
            continue;
        Atom got = 0;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, children[i], type, 0, 1, False, XA_ATOM, &got, &format, &n,
                               &after, &data) == Success &&
            data && n == 1 && *reinterpret_cast<Atom*>(data) == menu)
            found = children[i];
        if (data) XFree(data);
    }
    if (children) XFree(children);
    return found;
}
