// The X11 backend's translation of events; every meaning (double clicks, what a key does) is the
// core's.
#include "kit/x11/x11_events.h"

#include <X11/keysym.h>

#include "kit/keys.h"
#include "kit/menu_keysym.h"
#include "kit/mouse.h"
#include "kit/picture.h"
#include "kit/report_kinds.h"
#include "kit/x11/window_x11.h"
#include "kit/x11/x11_menu.h"
#include "sys/early_end.h"

namespace {

// X's buttons and the report kinds of their press and release; 4 and 5 are the wheel.
int button_kind(unsigned button, bool down) {
    switch (button) {
    case Button1:
        return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case Button2:
        return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    case Button3:
        return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case Button4:
    case Button5:
        return down ? WM_MOUSEWHEEL : 0;
    default:
        return 0; // side buttons: dropped by the core
    }
}

void on_button(const X11Served& w, const XButtonEvent& e) {
    const int kind = button_kind(e.button, e.type == ButtonPress);
    if (kind) mouse_report(kind, e.x / w.zoom, e.y / w.zoom, static_cast<unsigned>(e.time));
}

// A button event that came to the window thread's connection (the right press, through the
// menu's passive grab, or one that came while the menu held the pointer) and that the menu does
// not take: it goes where the other buttons go, so that a pick waiting on the buttons' own
// connection wakes for it; without that connection the core has it here.
void hand_on(X11Served& w, XEvent& e) {
    if (!w.buttons_apart) return on_button(w, e.xbutton);
    XEvent copy = e;
    copy.xbutton.window = w.win;
    copy.xbutton.subwindow = None;
    XSendEvent(w.dpy, w.win, False, e.type == ButtonPress ? ButtonPressMask : ButtonReleaseMask,
               &copy);
}

// The right press opens the picture menu where it is, and is a report as every press is.
void on_button_here(X11Served& w, XEvent& e) {
    if (x11_menu_pointer(w, e)) return;
    hand_on(w, e);
    const XButtonEvent& b = e.xbutton;
    if (b.type == ButtonPress && b.button == Button3 && !menu_is_open())
        x11_menu_open_at_press(w, b.x / w.zoom, b.y / w.zoom);
}

// The letter or digit the key types without shift, in lower case; 0 for any other key.
int typed(KeySym sym) {
    if (sym >= XK_a && sym <= XK_z) return static_cast<int>('a' + (sym - XK_a));
    if (sym >= XK_0 && sym <= XK_9) return static_cast<int>('0' + (sym - XK_0));
    return 0;
}

void on_key(X11Served& w, XKeyEvent& e) {
    bool& down = w.keys_down[e.keycode & 0xFF];
    if (e.type == KeyRelease) {
        down = false;
        return;
    }
    if (down) return; // held: the key's repeat
    down = true;
    unsigned modifiers = 0;
    if (e.state & ControlMask) modifiers |= KEY_CTRL;
    if (e.state & ShiftMask) modifiers |= KEY_SHIFT;
    if (e.state & Mod1Mask) modifiers |= KEY_ALT;
    if (e.state & Mod4Mask) modifiers |= KEY_SUPER;
    const KeySym sym = XLookupKeysym(&e, 0);
    MenuChange change = MenuChange::none;
    // The pointer's place comes with the key; the reports' place may lag behind it, since the
    // buttons' connection is read only when someone looks.
    if (menu_take_key(menu_key_of_keysym(sym), modifiers, e.x / w.zoom, e.y / w.zoom, &change))
        x11_menu_changed(w, change);
    else
        key_report(typed(sym), modifiers);
}

void keep_size(const X11Served& w) {
    x11_window_changed({w.dpy, w.win}, PICTURE_W * w.zoom, PICTURE_H * w.zoom);
}

} // namespace

void x11_on_event(X11Served& w, XEvent& e) {
    switch (e.type) {
    case MotionNotify:
        if (x11_menu_pointer(w, e)) return;
        mouse_report(WM_MOUSEMOVE, e.xmotion.x / w.zoom, e.xmotion.y / w.zoom,
                     static_cast<unsigned>(e.xmotion.time));
        return;
    case ButtonPress:
    case ButtonRelease: // from the buttons' own connection too, on a thread that looks at them
        if (e.xany.display == w.dpy) return on_button_here(w, e);
        return on_button(w, e.xbutton);
    case KeyPress:
    case KeyRelease:
        return on_key(w, e.xkey);
    case FocusOut: // keys released elsewhere are never seen released here; a grab's are
        if (e.xfocus.mode != NotifyGrab)
            for (bool& k : w.keys_down)
                k = false;
        x11_menu_focus_lost(w, e.xfocus);
        return;
    case Expose:
        if (x11_menu_expose(w, e.xexpose)) return;
        if (e.xexpose.count == 0) x11_image_present(w.image, true);
        return;
    case ConfigureNotify:
        if (e.xconfigure.window == w.win) keep_size(w);
        return;
    case PropertyNotify: // shaded, unshaded, a size state: one may have come or be left over
        if (e.xproperty.window == w.win &&
            (e.xproperty.atom == w.wm_state || e.xproperty.atom == w.icccm_state))
            keep_size(w);
        return;
    case MapNotify:
        if (e.xmap.window == w.win) keep_size(w);
        return;
    case DestroyNotify: // by another program: nothing is left to serve
        if (e.xdestroywindow.window == w.win) end_early();
        return;
    case ClientMessage:
        if (e.xclient.message_type == w.protocols &&
            static_cast<Atom>(e.xclient.data.l[0]) == w.delete_window && w.close_ends_process)
            end_early();
        return;
    case MappingNotify:
        XRefreshKeyboardMapping(&e.xmapping);
        return;
    default:
        return;
    }
}
