// The window's dealings with an X11 window manager, in Xlib on the window's own connection: its
// name and fixed size, the work area and the monitors, a map that leaves the keyboard focus
// alone, and undoing maximise, fullscreen and resize, which some window managers carry out in
// spite of min = max size hints.
#include "kit/x11/x11_wm.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kit/x11/x11_i3.h"
#include "kit/x11/x11_monitors.h"
#include "kit/x11/x11_property.h"
#include "kit/x11/x11_randr.h"
#include "sys/early_end.h"

namespace {

struct Win {
    Display* dpy;
    Window win;
};

Atom atom(Display* dpy, const char* name) {
    return XInternAtom(dpy, name, False);
}

// Another program's window this thread is reading a property of, which may be gone: the error
// about it (on_x_error, the window's handler from x11_wm_end_if_destroyed on) is the answer
// that it is not there.
thread_local Window asked_of_another = None;

// An EWMH window manager names a window of its own on the root, and on that window itself. One
// that ended without clearing the root (killed, crashed) left it naming a window that is gone:
// no window manager runs.
bool window_manager_running(Display* dpy) {
    const Window root = DefaultRootWindow(dpy);
    const std::vector<long> check = x11_longs(dpy, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.empty()) return false;
    const auto wm = static_cast<Window>(check[0]);
    asked_of_another = wm;
    const std::vector<long> self = x11_longs(dpy, wm, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    asked_of_another = None;
    return !self.empty() && static_cast<Window>(self[0]) == wm;
}

// The window manager never gives the window the keyboard itself (input hint false).
void refuse_input(const Win& x) {
    XWMHints* hints = XGetWMHints(x.dpy, x.win);
    XWMHints fresh{};
    XWMHints* h = hints ? hints : &fresh;
    h->flags |= InputHint;
    h->input = False;
    XSetWMHints(x.dpy, x.win, h);
    if (hints) XFree(hints);
}

// With WM_TAKE_FOCUS among its protocols as well, it offers the keyboard and the window decides
// (ICCCM's globally active input).
void take_offers(const Win& x) {
    Atom* had = nullptr;
    int count = 0;
    std::vector<Atom> protocols;
    if (XGetWMProtocols(x.dpy, x.win, &had, &count)) {
        protocols.assign(had, had + count);
        XFree(had);
    }
    const Atom take_focus = atom(x.dpy, "WM_TAKE_FOCUS");
    if (std::find(protocols.begin(), protocols.end(), take_focus) != protocols.end()) return;
    protocols.push_back(take_focus);
    XSetWMProtocols(x.dpy, x.win, protocols.data(), static_cast<int>(protocols.size()));
}

// The requests to activate a window, which programs send to the root (_NET_ACTIVE_WINDOW), come
// to the window too: its own may be one the window manager leaves to it (kit/x11/x11_input.h).
// Added to what the window's connection selects there already.
void watch_activations(const Win& x) {
    const Window root = DefaultRootWindow(x.dpy);
    XWindowAttributes a{};
    const long had = XGetWindowAttributes(x.dpy, root, &a) ? a.your_event_mask : 0;
    XSelectInput(x.dpy, root, had | SubstructureNotifyMask);
}

// The server's time of a change of the window's property, as its notice gives it; every other
// event stays queued.
Time server_time_of_change(const Win& x, Atom property) {
    struct Change {
        Window win;
        Atom property;
    } change{x.win, property};
    XEvent e;
    XIfEvent(
        x.dpy, &e,
        [](Display*, XEvent* ev, XPointer c) {
            const auto* ch = reinterpret_cast<const Change*>(c);
            return ev->type == PropertyNotify && ev->xproperty.window == ch->win &&
                           ev->xproperty.atom == ch->property
                       ? True
                       : False;
        },
        reinterpret_cast<XPointer>(&change));
    return e.xproperty.time;
}

// The states that change the size; a fixed-size window leaves them at once.
constexpr const char* MAXIMISED_VERT = "_NET_WM_STATE_MAXIMIZED_VERT";
constexpr const char* MAXIMISED_HORZ = "_NET_WM_STATE_MAXIMIZED_HORZ";
constexpr const char* FULLSCREEN = "_NET_WM_STATE_FULLSCREEN";

bool in_size_state(const Win& x) {
    for (long a : x11_longs(x.dpy, x.win, "_NET_WM_STATE", XA_ATOM))
        for (const char* name : {MAXIMISED_VERT, MAXIMISED_HORZ, FULLSCREEN})
            if (static_cast<Atom>(a) == atom(x.dpy, name)) return true;
    return false;
}

bool shaded(const Win& x) {
    for (long a : x11_longs(x.dpy, x.win, "_NET_WM_STATE", XA_ATOM))
        if (static_cast<Atom>(a) == atom(x.dpy, "_NET_WM_STATE_SHADED")) return true;
    return false;
}

constexpr long REMOVE = 0; // _NET_WM_STATE's action

// Asks the window manager to put states on the window or take them off, the way EWMH says a
// client does.
void change_states(const Win& x, long action, const char* first, const char* second) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = x.win;
    e.xclient.message_type = atom(x.dpy, "_NET_WM_STATE");
    e.xclient.format = 32;
    e.xclient.data.l[0] = action;
    e.xclient.data.l[1] = static_cast<long>(atom(x.dpy, first));
    e.xclient.data.l[2] = second ? static_cast<long>(atom(x.dpy, second)) : 0;
    e.xclient.data.l[3] = 1; // from a normal application
    XSendEvent(x.dpy, DefaultRootWindow(x.dpy), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

// Raised over every window, the active one too, without being activated. Window managers that
// keep the focus where it is stack such a window below the active one (metacity, mutter):
// there a maximised console hides it. A pager's restack request is one they carry out; the
// plain raise serves the others.
void raise_without_activating(const Win& x) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = x.win;
    e.xclient.message_type = atom(x.dpy, "_NET_RESTACK_WINDOW");
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2; // from a pager: the user's own request
    e.xclient.data.l[1] = None;
    e.xclient.data.l[2] = Above;
    XSendEvent(x.dpy, DefaultRootWindow(x.dpy), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XRaiseWindow(x.dpy, x.win);
}

// The outer corner where the window is now: the client's root point less the frame.
bool outer_corner(const Win& x, int* left, int* top) {
    Window child = None;
    if (!XTranslateCoordinates(x.dpy, x.win, DefaultRootWindow(x.dpy), 0, 0, left, top, &child))
        return false;
    const std::vector<long> frame = x11_longs(x.dpy, x.win, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    if (frame.size() >= 4) {
        *left -= static_cast<int>(frame[0]);
        *top -= static_cast<int>(frame[2]);
    }
    return true;
}

// The size hints' place follows the window: a window manager that reads it again (kwin does,
// on the press after a refused maximise) finds where the window is, not where it opened.
void hints_at_place(const Win& x) {
    XSizeHints hints{};
    long supplied = 0;
    int left = 0, top = 0;
    if (!XGetWMNormalHints(x.dpy, x.win, &hints, &supplied) ||
        !(hints.flags & (USPosition | PPosition)) || !outer_corner(x, &left, &top))
        return;
    if (hints.x == left && hints.y == top) return;
    hints.x = left;
    hints.y = top;
    XSetWMNormalHints(x.dpy, x.win, &hints);
}

// The client's own size, as the server has it.
bool size_is(const Win& x, int width, int height) {
    XWindowAttributes a{};
    return XGetWindowAttributes(x.dpy, x.win, &a) && a.width == width && a.height == height;
}

} // namespace

namespace {

using Box = X11Box;

// The work area that the window manager announces for the current desktop; the whole screen
// without one.
Box work_area(Display* dpy) {
    const Window root = DefaultRootWindow(dpy);
    const std::vector<long> area = x11_longs(dpy, root, "_NET_WORKAREA", XA_CARDINAL);
    const std::vector<long> desktop = x11_longs(dpy, root, "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    std::size_t at = desktop.empty() ? 0 : static_cast<std::size_t>(desktop[0]) * 4;
    if (at + 4 > area.size()) at = 0; // a desktop beyond the list: the first one's
    if (area.size() < 4)
        return {0, 0, DisplayWidth(dpy, DefaultScreen(dpy)),
                DisplayHeight(dpy, DefaultScreen(dpy))};
    return {static_cast<int>(area[at]), static_cast<int>(area[at + 1]),
            static_cast<int>(area[at + 2]), static_cast<int>(area[at + 3])};
}

bool meet(const Box& a, const Box& b) {
    return std::max(a.x, b.x) < std::min(a.x + a.width, b.x + b.width) &&
           std::max(a.y, b.y) < std::min(a.y + a.height, b.y + b.height);
}

// The monitors a window may open on: those the work area reaches, where it reaches any. A
// window manager pulls a window on another monitor back towards its work area, leaving part of
// the frame on no monitor: where the server's one output goes with a monitor other than the
// primary, xfwm4 announces a work area only as wide as that monitor (0, 0, 1280, 1440 beside a
// primary at +1280+0) and keeps a title bar's height of the frame inside it.
std::vector<Box> reached(std::vector<Box> screens, const Box& work) {
    std::vector<Box> in_reach;
    for (const Box& m : screens)
        if (meet(m, work)) in_reach.push_back(m);
    return in_reach.empty() ? screens : in_reach;
}

// The part of a monitor inside the work area; the monitor itself where they do not meet.
Box usable(const Box& monitor, const Box& work) {
    const int left = std::max(monitor.x, work.x), top = std::max(monitor.y, work.y);
    const int right = std::min(monitor.x + monitor.width, work.x + work.width);
    const int bottom = std::min(monitor.y + monitor.height, work.y + work.height);
    if (right <= left || bottom <= top) return monitor;
    return {left, top, right - left, bottom - top};
}

} // namespace

void x11_wm_place(Display* dpy, int* left, int* top) {
    const Box work = work_area(dpy);
    const std::vector<Box> screens = reached(x11_monitors(dpy), work); // the primary first
    // The monitor the asked place is on; else the one the pointer is on, where the user works;
    // else the primary.
    const Box* on = nullptr;
    for (const Box& m : screens)
        if (!on && m.holds(*left, *top)) on = &m;
    if (on) {
        const Box u = usable(*on, work);
        *left = std::max(*left, u.x);
        *top = std::max(*top, u.y);
        return;
    }
    Window root = None, child = None;
    int px = 0, py = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    const bool pointer =
        XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &px, &py, &wx, &wy, &mask);
    on = &screens.front();
    for (const Box& m : screens)
        if (pointer && m.holds(px, py)) on = &m;
    const Box u = usable(*on, work);
    *left = u.x;
    *top = u.y;
}

Time x11_wm_show_without_focus(Display* dpy, Window win, bool under_i3, void (*map)(void*),
                               void* context) {
    const Win x{dpy, win};
    Window focus = None;
    int revert = RevertToPointerRoot;
    XGetInputFocus(x.dpy, &focus, &revert);
    // A user time of 0 asks the window manager not to focus the new window; window managers
    // that ignore it offer no keyboard to a window that takes no input and no offers, and the
    // offers are taken only once the window is mapped. i3 reads the protocols only when it
    // takes the window on, and offers it the keyboard then, stamped with a time before the map:
    // there the offers are taken from the start, and that one is declined.
    const long zero = 0;
    XChangeProperty(x.dpy, x.win, atom(x.dpy, "_NET_WM_USER_TIME"), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&zero), 1);
    refuse_input(x);
    const bool offers_read_once = under_i3;
    if (offers_read_once) take_offers(x);
    map(context); // returns once the window is mapped
    // The change's notice came before the map's, and waits in the queue: no round trip of its
    // own.
    const Time before_map = server_time_of_change(x, atom(x.dpy, "_NET_WM_USER_TIME"));
    if (!offers_read_once) take_offers(x);
    const bool managed = window_manager_running(x.dpy);
    if (managed) {
        raise_without_activating(x);
        watch_activations(x);
    }
    // With no window manager the window may be handed the focus at its map: give it back.
    if (!managed) {
        Window now = None;
        int now_revert = 0;
        XGetInputFocus(x.dpy, &now, &now_revert);
        if (now == x.win) XSetInputFocus(x.dpy, focus, revert, CurrentTime);
    }
    XFlush(x.dpy);
    return before_map;
}

bool x11_wm_on_xwayland(Display* dpy) {
    int opcode = 0, event = 0, error = 0;
    if (XQueryExtension(dpy, "XWAYLAND", &opcode, &event, &error)) return true;
    std::vector<std::string> outputs;
    x11_randr_output_names(dpy, &outputs); // none where RandR gives none
    return std::any_of(outputs.begin(), outputs.end(),
                       [](const std::string& name) { return name.starts_with("XWAYLAND"); });
}

void x11_wm_keep_size(Display* dpy, Window win, int fixed_width, int fixed_height) {
    const Win x{dpy, win};
    // Shaded, only the title bar shows, and the size comes back with the unshade: a resize
    // asked meanwhile makes fluxbox keep the client at the size of a fullscreen set while
    // shaded, over its own title bar once unshaded, and refuse every resize after.
    const bool only_title_bar = shaded(x);
    if ((only_title_bar || size_is(x, fixed_width, fixed_height)) && !in_size_state(x)) {
        if (!only_title_bar) hints_at_place(x); // a move is the user's, and stays
        XFlush(x.dpy);
        return;
    }
    // Every size state goes, whether or not the property shows it yet: a window manager may
    // resize before it sets the state, and it handles this request only after its own change.
    // Leaving a state, it puts the window back where it was before; a plain resize keeps the
    // outer corner where it is.
    change_states(x, REMOVE, MAXIMISED_VERT, MAXIMISED_HORZ);
    change_states(x, REMOVE, FULLSCREEN, nullptr);
    if (only_title_bar) {
        XFlush(x.dpy);
        return;
    }
    XResizeWindow(x.dpy, x.win, static_cast<unsigned>(fixed_width),
                  static_cast<unsigned>(fixed_height));
    XFlush(x.dpy);
    // i3 refuses the resize of a window it tiles: it floats it again on request.
    x11_i3_float(x.dpy, x.win);
}

namespace {

Window destroyable = None; // set once, before the window thread starts
XErrorHandler earlier = nullptr;

// Requests in flight for a destroyed window fail with these errors before its DestroyNotify is
// read.
int on_x_error(Display* dpy, XErrorEvent* e) {
    // Taking the keyboard offered fails where the window was unmapped (minimised) while the
    // offer was on its way: the window is still there, and the keyboard stays where it was.
    if (e->request_code == X_SetInputFocus && e->error_code == BadMatch) return 0;
    if (e->error_code == BadWindow && asked_of_another != None && e->resourceid == asked_of_another)
        return 0;
    const bool about_window =
        e->error_code == BadWindow || e->error_code == BadDrawable || e->error_code == BadMatch;
    if (about_window && e->resourceid == destroyable) end_early();
    return earlier ? earlier(dpy, e) : 0;
}

} // namespace

void x11_wm_end_if_destroyed(Window win) {
    destroyable = win;
    earlier = XSetErrorHandler(on_x_error);
}

void x11_wm_name(Display* d, Window win, const char* title) {
    XStoreName(d, win, title);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    const auto* bytes = reinterpret_cast<const unsigned char*>(title);
    int length = 0;
    while (title[length])
        ++length;
    XChangeProperty(d, win, XInternAtom(d, "_NET_WM_NAME", False), utf8, 8, PropModeReplace, bytes,
                    length);
    XClassHint cls{const_cast<char*>("velmora"), const_cast<char*>("Velmora")};
    XSetClassHint(d, win, &cls);
    const long pid = getpid();
    XChangeProperty(d, win, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
}

void x11_wm_fix_size(Display* d, Window win, int w, int h) {
    XSizeHints hints{};
    hints.flags = PPosition | PMinSize | PMaxSize | PWinGravity;
    hints.min_width = hints.max_width = w;
    hints.min_height = hints.max_height = h;
    hints.win_gravity = NorthWestGravity;
    XSetWMNormalHints(d, win, &hints);
}

namespace {

// Whether anything framed, moved or resized the window (a ReparentNotify or ConfigureNotify of
// its own) among the events queued and come so far: a window manager that takes a window on
// does so before it maps it. Every event stays queued.
bool framed_or_moved(Display* d, Window win) {
    struct Scan {
        Window win;
        bool seen;
    } scan{win, false};
    XEvent e;
    XCheckIfEvent(
        d, &e,
        [](Display*, XEvent* ev, XPointer p) {
            auto* s = reinterpret_cast<Scan*>(p);
            if ((ev->type == ReparentNotify && ev->xreparent.window == s->win) ||
                (ev->type == ConfigureNotify && ev->xconfigure.window == s->win))
                s->seen = true;
            return False; // taken by none
        },
        reinterpret_cast<XPointer>(&scan));
    return scan.seen;
}

} // namespace

void x11_wm_frame_to_place(Display* d, Window win, bool under_i3, int left, int top) {
    if (under_i3) return;
    // Mapped where nothing framed or moved it, the window is where it was made: at the place,
    // with no frame to ask about.
    if (!framed_or_moved(d, win)) return;
    int border_left = 0, border_top = 0;
    const std::vector<long> extents =
        x11_longs(d, win, "_NET_FRAME_EXTENTS", XA_CARDINAL); // left, right, top, bottom
    if (extents.size() == 4) {
        border_left = static_cast<int>(extents[0]);
        border_top = static_cast<int>(extents[2]);
    }
    int x = 0, y = 0;
    Window child = None;
    XTranslateCoordinates(d, win, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    if (x != left + border_left || y != top + border_top) XMoveWindow(d, win, left, top);
}
