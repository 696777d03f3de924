// The menu's popup: made at its first showing, moved to the menu's place at each, on the
// monitor the menu opens on.
#include "kit/x11/x11_menu_popup.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdio>

#include "kit/input.h"
#include "kit/x11/x11_monitors.h"
#include "sys/stop_guard.h"
#include "sys/stop_signals.h"

namespace {

// The monitor a picture point is on, in picture pixels of the window at its zoom: whole
// picture pixels only, so that the menu's screen pixels all lie on it.
MenuBounds bounds_at(void* context, int x, int y) {
    X11State& w = *static_cast<X11State*>(context);
    Window child = None;
    XTranslateCoordinates(w.dpy, w.win, DefaultRootWindow(w.dpy), 0, 0, &w.popup.origin_x,
                          &w.popup.origin_y, &child);
    const int z = w.zoom, ox = w.popup.origin_x, oy = w.popup.origin_y;
    const X11Box m = x11_monitor_at(w.dpy, ox + x * z, oy + y * z);
    const int left = -input_picture_coord(ox - m.x, z), top = -input_picture_coord(oy - m.y, z);
    const int right = input_picture_coord(m.x + m.width - ox, z);
    const int bottom = input_picture_coord(m.y + m.height - oy, z);
    return {left, top, right - left, bottom - top};
}

void make_popup(X11State& w) {
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixmap = None; // the image paints it all
    a.border_pixel = 0;
    a.event_mask = ExposureMask;
    w.popup.win = XCreateWindow(
        w.dpy, DefaultRootWindow(w.dpy), 0, 0, 1, 1, 0, CopyFromParent, InputOutput, CopyFromParent,
        CWOverrideRedirect | CWBackPixmap | CWBorderPixel | CWEventMask, &a);
    // What it is, for compositors that shade or animate menus.
    const Atom type = XInternAtom(w.dpy, "_NET_WM_WINDOW_TYPE", False);
    const Atom popup_menu = XInternAtom(w.dpy, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False);
    XChangeProperty(w.dpy, w.popup.win, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&popup_menu), 1);
    XSetTransientForHint(w.dpy, w.popup.win, w.win);
}

void put(X11State& w) {
    const MenuImage im = menu_image();
    if (!im.pixels || w.popup.win == None) return;
    x11_image_put_pixels(w.image, w.popup.win, im.pixels, im.width, im.height);
}

void unguard(X11State& w) {
    if (w.popup.guarded) stop_guard_disarm();
    w.popup.guarded = false;
}

void hide(X11State& w) {
    if (w.popup.win != None) XUnmapWindow(w.dpy, w.popup.win);
    XUngrabKeyboard(w.dpy, CurrentTime);
    x11_menu_popup_let_go(w);
}

void show(X11State& w) {
    const MenuImage im = menu_image();
    if (!im.pixels) return;
    // Guarded before anything is held, so that no stop finds the pointer held without the
    // guard; and none held once a stop is on its way.
    w.popup.guarded = stop_guard_arm(w.wake.fd);
    if (stop_under_way()) {
        unguard(w);
        menu_close();
        return;
    }
    // The pointer first, then the popup: once the menu can be seen, every press is its own.
    // Held on the picture's window rather than on the popup: a grab ends with its window's
    // unmapping, and the press that shut the menu has its release to come. Events of the grab
    // come at the picture window's coordinates, wherever the pointer is.
    constexpr unsigned EVENTS = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    if (XGrabPointer(w.dpy, w.win, False, EVENTS, GrabModeAsync, GrabModeAsync, None, None,
                     CurrentTime) != GrabSuccess) {
        // Without the pointer a press could reach a pick: no menu rather than that.
        unguard(w);
        menu_close();
        std::fflush(stdout);
        std::fprintf(stderr, "Picture menu not shown: another program holds the pointer\n");
        return;
    }
    w.popup.grabbed = true;
    // Without the keyboard the menu still works with the pointer.
    XGrabKeyboard(w.dpy, w.win, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (w.popup.win == None) make_popup(w);
    // At the corner the core placed it, from the picture's corner its bounds were made from.
    XMoveResizeWindow(w.dpy, w.popup.win, w.popup.origin_x + im.x * w.zoom,
                      w.popup.origin_y + im.y * w.zoom, unsigned(im.width), unsigned(im.height));
    XMapRaised(w.dpy, w.popup.win);
    put(w);
}

} // namespace

void x11_menu_popup_begin(X11State& w) {
    menu_use_bounds(bounds_at, &w);
}

void x11_menu_popup_changed(X11State& w, MenuChange change) {
    switch (change) {
    case MenuChange::opened:
        return show(w);
    case MenuChange::redraw:
        return put(w);
    case MenuChange::closed:
        return hide(w);
    case MenuChange::none:
        return;
    }
}

void x11_menu_popup_let_go(X11State& w) {
    if (menu_is_open() || input_buttons_held()) return;
    if (w.popup.grabbed) XUngrabPointer(w.dpy, CurrentTime);
    w.popup.grabbed = false;
    unguard(w); // nothing is held any more
}

void x11_menu_popup_stop(X11State& w) {
    // No button counts as held: a release made while stopped is never seen.
    input_reset();
    hide(w);
    XSync(w.dpy, False);
}

bool x11_menu_popup_expose(X11State& w, const XExposeEvent& e) {
    if (w.popup.win == None || e.window != w.popup.win) return false;
    if (e.count == 0) put(w);
    return true;
}
