// The window's dealings with an X11 window manager, in Xlib on the window's own connection (SDL's
// or the X11 backend's): the work area, a map that leaves the keyboard focus alone, and undoing
// maximise, fullscreen and resize, which some window managers carry out in spite of min = max
// size hints.
#include "kit/x11/window_x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

#include "kit/x11/x11_property.h"

namespace {

Atom atom(Display* dpy, const char* name) {
    return XInternAtom(dpy, name, False);
}

// An EWMH window manager names a window of its own on the root, and on that window itself.
bool window_manager_running(Display* dpy) {
    const Window root = DefaultRootWindow(dpy);
    const std::vector<long> check = x11_longs(dpy, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.empty()) return false;
    const auto wm = static_cast<Window>(check[0]);
    const std::vector<long> self = x11_longs(dpy, wm, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    return !self.empty() && static_cast<Window>(self[0]) == wm;
}

void set_input_hint(const X11Window& x, bool input) {
    XWMHints* hints = XGetWMHints(x.dpy, x.win);
    XWMHints fresh{};
    XWMHints* h = hints ? hints : &fresh;
    h->flags |= InputHint;
    h->input = input ? True : False;
    XSetWMHints(x.dpy, x.win, h);
    if (hints) XFree(hints);
}

// The states that change the size; a fixed-size window leaves them at once.
constexpr const char* MAXIMISED_VERT = "_NET_WM_STATE_MAXIMIZED_VERT";
constexpr const char* MAXIMISED_HORZ = "_NET_WM_STATE_MAXIMIZED_HORZ";
constexpr const char* FULLSCREEN = "_NET_WM_STATE_FULLSCREEN";

bool in_size_state(const X11Window& x) {
    for (long a : x11_longs(x.dpy, x.win, "_NET_WM_STATE", XA_ATOM))
        for (const char* name : {MAXIMISED_VERT, MAXIMISED_HORZ, FULLSCREEN})
            if (static_cast<Atom>(a) == atom(x.dpy, name)) return true;
    return false;
}

// Asks the window manager to take states off the window, the way EWMH says a client does.
void remove_states(const X11Window& x, const char* first, const char* second) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = x.win;
    e.xclient.message_type = atom(x.dpy, "_NET_WM_STATE");
    e.xclient.format = 32;
    e.xclient.data.l[0] = 0; // _NET_WM_STATE_REMOVE
    e.xclient.data.l[1] = static_cast<long>(atom(x.dpy, first));
    e.xclient.data.l[2] = second ? static_cast<long>(atom(x.dpy, second)) : 0;
    e.xclient.data.l[3] = 1; // from a normal application
    XSendEvent(x.dpy, DefaultRootWindow(x.dpy), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

} // namespace

void x11_work_area_corner(Display* dpy, int* x, int* y) {
    *x = *y = 0;
    const Window root = DefaultRootWindow(dpy);
    const std::vector<long> area = x11_longs(dpy, root, "_NET_WORKAREA", XA_CARDINAL);
    const std::vector<long> desktop = x11_longs(dpy, root, "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    std::size_t at = desktop.empty() ? 0 : static_cast<std::size_t>(desktop[0]) * 4;
    if (at + 4 > area.size()) at = 0; // a desktop beyond the list: the first one's
    if (area.size() < 4) return;
    *x = static_cast<int>(area[at]);
    *y = static_cast<int>(area[at + 1]);
}

void x11_show_without_focus(const X11Window& x, void (*map)(void*), void* context) {
    Window focus = None;
    int revert = RevertToPointerRoot;
    XGetInputFocus(x.dpy, &focus, &revert);
    // A user time of 0 asks the window manager not to focus the new window; window managers
    // that ignore it decide from the input hint, which stays false until the window is mapped.
    const long zero = 0;
    XChangeProperty(x.dpy, x.win, atom(x.dpy, "_NET_WM_USER_TIME"), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&zero), 1);
    set_input_hint(x, false);
    map(context); // returns once the window is mapped
    set_input_hint(x, true);
    // With no window manager SDL hands its window the focus itself: give it back.
    if (!window_manager_running(x.dpy)) {
        Window now = None;
        int now_revert = 0;
        XGetInputFocus(x.dpy, &now, &now_revert);
        if (now == x.win) XSetInputFocus(x.dpy, focus, revert, CurrentTime);
    }
    XFlush(x.dpy);
}

void x11_window_changed(const X11Window& x, int w, int h, int fixed_width, int fixed_height) {
    if (w == fixed_width && h == fixed_height && !in_size_state(x)) return; // a move is the user's
    // Every size state goes, whether or not the property shows it yet: a window manager may
    // resize before it sets the state, and it handles this request only after its own change.
    // Leaving a state, it puts the window back where it was before; a plain resize keeps the
    // outer corner where it is.
    remove_states(x, MAXIMISED_VERT, MAXIMISED_HORZ);
    remove_states(x, FULLSCREEN, nullptr);
    XResizeWindow(x.dpy, x.win, static_cast<unsigned>(fixed_width),
                  static_cast<unsigned>(fixed_height));
    XFlush(x.dpy);
}
