#include "kit/x11/x11_menu.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdio>

#include "kit/mouse.h"
#include "kit/report_kinds.h"

namespace {

struct Popup {
    Window win = None;
    int origin_x = 0, origin_y = 0; // the picture's corner on the root, at the opening
    bool grabbed = false;
    unsigned held = 0;         // the buttons down while grabbed, as Button1Mask...
    bool opening_held = false; // the right press that opened it is still down
};
Popup popup; // window thread only

constexpr unsigned BUTTON_MASKS =
    Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask;

unsigned mask_of(unsigned button) {
    return button >= Button1 && button <= Button5 ? Button1Mask << (button - Button1) : 0;
}

int floor_div(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// A root point as a picture point (outside the picture for a point beside the window).
int picture_x(const X11Served& w, int root_x) {
    return floor_div(root_x - popup.origin_x, w.zoom);
}
int picture_y(const X11Served& w, int root_y) {
    return floor_div(root_y - popup.origin_y, w.zoom);
}

void make_popup(X11Served& w) {
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixmap = None; // the image paints it all
    a.border_pixel = 0;
    a.event_mask = ExposureMask;
    popup.win = XCreateWindow(w.dpy, DefaultRootWindow(w.dpy), 0, 0, 1, 1, 0, CopyFromParent,
                              InputOutput, CopyFromParent,
                              CWOverrideRedirect | CWBackPixmap | CWBorderPixel | CWEventMask, &a);
    // What it is, for compositors that shade or animate menus.
    const Atom type = XInternAtom(w.dpy, "_NET_WM_WINDOW_TYPE", False);
    const Atom popup_menu = XInternAtom(w.dpy, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False);
    XChangeProperty(w.dpy, popup.win, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&popup_menu), 1);
    XSetTransientForHint(w.dpy, popup.win, w.win);
}

void put(X11Served& w) {
    const MenuImage im = menu_image();
    if (!im.pixels || popup.win == None) return;
    XImage* x = XCreateImage(w.dpy, DefaultVisual(w.dpy, DefaultScreen(w.dpy)), 24, ZPixmap, 0,
                             reinterpret_cast<char*>(const_cast<std::uint32_t*>(im.pixels)),
                             unsigned(im.width), unsigned(im.height), 32, im.width * 4);
    if (!x) return;
    XPutImage(w.dpy, popup.win, w.image.gc, x, 0, 0, 0, 0, unsigned(im.width), unsigned(im.height));
    x->data = nullptr; // the menu's own
    XDestroyImage(x);
}

void let_go(X11Served& w) {
    if (!popup.grabbed || popup.held != 0) return; // the last release lets go
    XUngrabPointer(w.dpy, CurrentTime);
    popup.grabbed = false;
}

void hide(X11Served& w) {
    if (popup.win != None) XUnmapWindow(w.dpy, popup.win);
    XUngrabKeyboard(w.dpy, CurrentTime);
    let_go(w);
}

void show(X11Served& w, unsigned held) {
    const MenuImage im = menu_image();
    if (!im.pixels) return;
    // The pointer first, then the popup: once the menu can be seen, every press is its own.
    // Held on the picture's window rather than on the popup: a grab ends with its window's
    // unmapping, and the press that shut the menu has its release to come.
    constexpr unsigned EVENTS = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    if (XGrabPointer(w.dpy, w.win, False, EVENTS, GrabModeAsync, GrabModeAsync, None, None,
                     CurrentTime) != GrabSuccess) {
        // Without the pointer a press could reach a pick: no menu rather than that.
        menu_close();
        std::fflush(stdout);
        std::fprintf(stderr, "Picture menu not shown: another program holds the pointer\n");
        return;
    }
    popup.grabbed = true;
    popup.held = held;
    // Without the keyboard the menu still works with the pointer.
    XGrabKeyboard(w.dpy, w.win, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    Window child = None;
    XTranslateCoordinates(w.dpy, w.win, DefaultRootWindow(w.dpy), 0, 0, &popup.origin_x,
                          &popup.origin_y, &child);
    if (popup.win == None) make_popup(w);
    XMoveResizeWindow(w.dpy, popup.win, popup.origin_x + im.x * w.zoom,
                      popup.origin_y + im.y * w.zoom, unsigned(im.width), unsigned(im.height));
    XMapRaised(w.dpy, popup.win);
    put(w);
}

void changed(X11Served& w, MenuChange c) {
    switch (c) {
    case MenuChange::opened:
        return show(w, 0);
    case MenuChange::redraw:
        return put(w);
    case MenuChange::closed:
        return hide(w);
    case MenuChange::none:
        return;
    }
}

} // namespace

void x11_menu_watch(X11Served& w) {
    menu_use_zoom(w.zoom);
    XGrabButton(w.dpy, Button3, AnyModifier, w.win, False,
                ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                GrabModeAsync, None, None);
}

void x11_menu_open_at_press(X11Served& w, int x, int y) {
    popup.opening_held = true;
    if (menu_open_at(x, y, false)) show(w, Button3Mask);
}

void x11_menu_changed(X11Served& w, MenuChange change) {
    changed(w, change);
}

bool x11_menu_pointer(X11Served& w, XEvent& e) {
    if (e.type == MotionNotify) {
        if (!popup.grabbed || !menu_is_open()) return false; // shut: the move is a report
        changed(w, menu_hover(picture_x(w, e.xmotion.x_root), picture_y(w, e.xmotion.y_root)));
        return true;
    }
    XButtonEvent& b = e.xbutton;
    if (e.type == ButtonRelease && b.button == Button3 && popup.opening_held) {
        popup.opening_held = false; // the opening press's release is a report, as the press was
        popup.held = (b.state & BUTTON_MASKS) & ~mask_of(b.button);
        if (!menu_is_open()) let_go(w);
        return false;
    }
    if (!popup.grabbed) return false;
    const int x = picture_x(w, b.x_root), y = picture_y(w, b.y_root);
    if (e.type == ButtonPress) {
        popup.held = (b.state & BUTTON_MASKS) | mask_of(b.button);
        if (!menu_is_open()) return false; // shut: a press after it, come before the grab went
        changed(w, menu_press(x, y, b.button == Button1));
        return true; // taken by the menu: no click queue has it
    }
    popup.held = (b.state & BUTTON_MASKS) & ~mask_of(b.button);
    if (!menu_is_open()) let_go(w);
    return true;
}

bool x11_menu_expose(X11Served& w, const XExposeEvent& e) {
    if (popup.win == None || e.window != popup.win) return false;
    if (e.count == 0) put(w);
    return true;
}

void x11_menu_focus_lost(X11Served& w, const XFocusChangeEvent& e) {
    if (!menu_is_open() || e.mode == NotifyGrab || e.mode == NotifyUngrab) return;
    menu_close();
    hide(w);
}
