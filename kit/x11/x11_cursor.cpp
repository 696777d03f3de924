// The window's pointer image from the cursor theme, through libXcursor loaded at its first use
// (it brings libXfixes and the theme's files, which a run whose pointer never comes over the
// window need not pay for).
#include "kit/x11/x11_cursor.h"

#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>
#include <dlfcn.h>

namespace {

// The theme's cursor of that name, or None where libXcursor or the theme cannot be had. The
// library stays loaded: Xlib's own cursor calls go through it too once it is there.
Cursor theme_cursor(Display* dpy, const char* name) {
    void* library = dlopen("libXcursor.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (!library) return None;
    auto load = reinterpret_cast<decltype(&XcursorLibraryLoadCursor)>(
        dlsym(library, "XcursorLibraryLoadCursor"));
    return load ? load(dpy, name) : None;
}

} // namespace

void x11_cursor_show(X11State& w) {
    if (w.arrow != None) return;
    w.arrow = theme_cursor(w.dpy, "left_ptr");
    if (w.arrow == None) w.arrow = XCreateFontCursor(w.dpy, XC_left_ptr);
    XDefineCursor(w.dpy, w.win, w.arrow);
}
