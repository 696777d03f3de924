// The X11 window's life: created, placed and shown on the thread that calls initwindow, with the
// picture shared with the server; then served by one window thread (kit/window_thread.h) that
// reads every event of the one connection, pointer and keys included, and hands them to the
// core. A drawing call puts what it drew itself, on the same connection under its lock: no
// wake-up of the window thread stands between a drawing and the server. Drawing that follows a
// put within a frame is merged into one put at the frame's end, which the window thread makes.
#include "kit/x11/x11_window.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "kit/desktop_scale.h"
#include "kit/input.h"
#include "kit/menu.h"
#include "kit/picture.h"
#include "kit/x11/x11_cursor.h"
#include "kit/x11/x11_i3.h"
#include "kit/x11/x11_icon.h"
#include "kit/x11/x11_input.h"
#include "kit/x11/x11_lost_display.h"
#include "kit/x11/x11_menu_popup.h"
#include "kit/x11/x11_state.h"
#include "kit/x11/x11_wm.h"
#include "kit/x11_backend.h"
#include "sys/early_end.h"
#include "sys/stop_guard.h"
#include "sys/stop_signals.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto FRAME = std::chrono::milliseconds(8);

X11State& state() {
    static X11State& s = *new X11State; // outlives exit's destructors, like the thread
    return s;
}

constexpr long EVENTS = ExposureMask | PointerMotionMask | ButtonPressMask | ButtonReleaseMask |
                        EnterWindowMask | KeyPressMask | KeyReleaseMask | FocusChangeMask |
                        StructureNotifyMask | PropertyChangeMask;

// Screen pixels per picture pixel, each way: the desktop's integer scale, no more than the
// screen holds.
int choose_zoom(Display* d) {
    const int screen = DefaultScreen(d);
    return fitting_scale(desktop_scale(XResourceManagerString(d)), DisplayWidth(d, screen),
                         DisplayHeight(d, screen));
}

struct Mapping {
    Display* d;
    Window win;
};

// Maps the window and waits for it to be mapped, leaving every other event queued.
void map_and_wait(void* context) {
    const auto* m = static_cast<Mapping*>(context);
    XMapWindow(m->d, m->win);
    XEvent e;
    XIfEvent(
        m->d, &e,
        [](Display*, XEvent* ev, XPointer w) {
            return ev->type == MapNotify && ev->xmap.window == *reinterpret_cast<Window*>(w)
                       ? True
                       : False;
        },
        reinterpret_cast<XPointer>(const_cast<Window*>(&m->win)));
}

void keep_size(const X11State& w) {
    x11_wm_keep_size(w.dpy, w.win, PICTURE_W * w.zoom, PICTURE_H * w.zoom);
}

// One event, on the window thread under the lock.
void on_event(X11State& w, XEvent& e) {
    // The pointer came over the window, or the menu's grab took it there.
    if (e.type == EnterNotify && e.xcrossing.window == w.win) x11_cursor_show(w);
    switch (e.type) {
    case Expose:
        if (x11_menu_popup_expose(w, e.xexpose)) return;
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
        if (e.xclient.message_type != w.protocols) return x11_input_event(w, e);
        if (static_cast<Atom>(e.xclient.data.l[0]) == w.take_focus)
            return x11_input_take_focus(w, static_cast<Time>(e.xclient.data.l[1]));
        if (static_cast<Atom>(e.xclient.data.l[0]) == w.delete_window && w.close_ends_process)
            end_early();
        return;
    case MappingNotify:
        XRefreshKeyboardMapping(&e.xmapping);
        return;
    default:
        return x11_input_event(w, e);
    }
}

// The milliseconds until a deferred put is due, -1 for none; the caller holds the lock.
int deferred_due_ms(X11State& w) {
    if (!w.deferred.load()) return -1;
    const auto left = w.last_put + FRAME - Clock::now();
    if (left > Clock::duration::zero())
        return int(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    w.deferred.store(false);
    w.last_put = Clock::now();
    x11_image_present(w.image, false);
    return -1;
}

// A stop that waits for the menu to let go is answered first, before anything that may wait
// for the picture's lock, which the stopping thread may hold.
void answer_stop(X11State& w) {
    if (!stop_guard_asked()) return;
    x11_menu_popup_stop(w);
    stop_guard_answer();
}

// Serves what has come until Xlib's queue is empty and the socket has been read dry since the
// last request a handler made. XPending sends what is buffered, then reads what is there; a
// reply a handler waited for may bring events along. When the handlers sent nothing, nothing
// more is read: the socket the loop sleeps on holds whatever comes next. On return everything
// asked for has been sent.
void serve_events(X11State& w) {
    for (;;) {
        answer_stop(w);
        const unsigned long sent = NextRequest(w.dpy);
        if (XPending(w.dpy) == 0) return;
        do {
            XEvent e;
            XNextEvent(w.dpy, &e);
            on_event(w, e);
            answer_stop(w);
        } while (QLength(w.dpy) > 0);
        if (NextRequest(w.dpy) == sent) return;
    }
}

// Each turn: what has come is served, a put that is due goes, and all of it is sent before
// the loop sleeps without the lock.
int before_sleep(void* context, short*) {
    X11State& w = *static_cast<X11State*>(context);
    std::lock_guard<std::mutex> g(w.lock);
    serve_events(w);
    const unsigned long sent = NextRequest(w.dpy);
    // The menu's texts are rendered off this thread: once they have come, it opens.
    x11_input_menu_changed(w, input_menu_ready());
    if (NextRequest(w.dpy) != sent) XFlush(w.dpy);
    const int timeout = deferred_due_ms(w); // a put sends itself
    // A flush also reads: what it read waits in Xlib's queue, not on the socket the loop
    // sleeps on, so it is served at once (the release of the press that shut the menu came so).
    if (XEventsQueued(w.dpy, QueuedAlready) > 0) return 0;
    return timeout;
}

void after_sleep(void*, short, bool) {}

void serve(void* context) {
    X11State& w = *static_cast<X11State*>(context);
    {
        // Asked here, after the first prompt rather than before it: only the keyboard's offers,
        // which this thread serves, need it.
        std::lock_guard<std::mutex> g(w.lock);
        w.on_xwayland = x11_wm_on_xwayland(w.dpy);
    }
    serve_loop(ConnectionNumber(w.dpy), w.wake, LoopSteps{&w, before_sleep, after_sleep});
}

void close_all(X11State& w) {
    x11_image_close(w.image);
    wakeup_close(w.wake);
    XCloseDisplay(w.dpy);
    w.dpy = nullptr;
    w.win = None;
}

// The atoms the opening names before the first prompt (the window's properties and protocols,
// the place, the window manager's dealings at the map), learnt in one round trip rather than one
// each: Xlib keeps what it learns, so each later XInternAtom of these names is answered without
// asking the server. Each name costs the round trip a little more: those asked only later (the
// size states, the menu's window type) are left to their first use.
void learn_atoms(Display* d) {
    static const char* const names[] = {"_NET_WORKAREA",
                                        "_NET_CURRENT_DESKTOP",
                                        "UTF8_STRING",
                                        "_NET_WM_NAME",
                                        "_NET_WM_PID",
                                        "_NET_WM_ICON",
                                        "WM_PROTOCOLS",
                                        "WM_DELETE_WINDOW",
                                        "WM_TAKE_FOCUS",
                                        "_NET_WM_STATE",
                                        "WM_STATE",
                                        "_NET_WM_USER_TIME",
                                        "_NET_SUPPORTING_WM_CHECK",
                                        "_NET_FRAME_EXTENTS",
                                        "_NET_RESTACK_WINDOW"};
    Atom atoms[std::size(names)];
    XInternAtoms(d, const_cast<char**>(names), static_cast<int>(std::size(names)), False, atoms);
}

// Makes the window, hidden, with everything a window manager reads before the map.
void make_window(X11State& w, Visual* visual, int left, int top, const char* title) {
    Display* d = w.dpy;
    const int width = PICTURE_W * w.zoom, height = PICTURE_H * w.zoom;
    XSetWindowAttributes a{};
    a.background_pixmap = None; // the picture paints it all; the server never clears it first
    a.border_pixel = 0;
    a.event_mask = EVENTS;
    a.bit_gravity = NorthWestGravity;
    w.win = XCreateWindow(d, DefaultRootWindow(d), left, top, unsigned(width), unsigned(height), 0,
                          CopyFromParent, InputOutput, visual,
                          CWBackPixmap | CWBorderPixel | CWEventMask | CWBitGravity, &a);
    x11_wm_name(d, w.win, title);
    x11_icon_set(d, w.win);
    x11_wm_fix_size(d, w.win, width, height);
    w.protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    w.delete_window = XInternAtom(d, "WM_DELETE_WINDOW", False);
    w.take_focus = XInternAtom(d, "WM_TAKE_FOCUS", False);
    w.wm_state = XInternAtom(d, "_NET_WM_STATE", False);
    w.icccm_state = XInternAtom(d, "WM_STATE", False);
    x11_wm_end_if_destroyed(w.win);
    XSetWMProtocols(d, w.win, &w.delete_window, 1);
}

// The picture's first showing. Until drawn on it is black, which the server fills in without
// reading the picture's 1.2 MB of shared pages, none of which it has read yet: the put of them
// all takes the server a millisecond or more, which the opening waits for wherever the server
// runs on the program's processor, and the fill a seventh of that.
void show_picture(X11State& w) {
    Picture& p = kit_picture();
    bool drawn = false;
    {
        std::lock_guard<std::mutex> g(p.lock);
        drawn = p.drawn_on;
    }
    if (drawn) return x11_image_present(w.image, true);
    XSetForeground(w.dpy, w.image.gc, w.image.layout.filler); // black, opaque
    XFillRectangle(w.dpy, w.win, w.image.gc, 0, 0, unsigned(PICTURE_W * w.zoom),
                   unsigned(PICTURE_H * w.zoom));
    XFlush(w.dpy);
}

// At the process's end (main's return, exit), the window thread is held out of Xlib before the
// libraries' own clean-up runs after the exit handlers: libX11 then frees the locks the thread
// may be using. Held for good: the process is ending.
void hold_window_thread() {
    state().lock.lock(); // NOLINT(bugprone-unused-return-value): never given back
}

// An X display is named: the window may be had there.
int can_serve() {
    const char* name = std::getenv("DISPLAY");
    return name && *name ? 1 : 0;
}

int open_window(int left, int top, const char* title, int close_ends_process, char* why,
                size_t why_size) {
    watch_x11_display_loss(); // before the display is first opened
    std::string reason;
    auto fail = [&](const std::string& text) {
        std::snprintf(why, why_size, "%s", text.c_str());
        return 0;
    };
    Display* d = XOpenDisplay(nullptr);
    if (!d) return fail(std::string("No X display answers at ") + std::getenv("DISPLAY") + ".");
    X11PixelLayout layout;
    if (!x11_pixel_layout(d, &layout, &reason)) {
        XCloseDisplay(d);
        return fail(reason);
    }
    learn_atoms(d);
    X11State& w = state();
    w.dpy = d;
    w.zoom = choose_zoom(d);
    w.close_ends_process = close_ends_process != 0;
    Visual* visual = DefaultVisual(d, DefaultScreen(d));
    x11_wm_place(d, &left, &top);
    make_window(w, visual, left, top, title);
    menu_use_zoom(w.zoom);
    x11_menu_popup_begin(w);
    input_reset();
    if (!wakeup_make(w.wake, &reason) ||
        !x11_image_open(w.image, d, w.win, visual, layout, w.zoom)) {
        close_all(w);
        return fail("The window's picture could not be made.");
    }
    Mapping m{d, w.win};
    const bool under_i3 = x11_i3_running(d);
    w.shown = {x11_wm_show_without_focus(d, w.win, under_i3, map_and_wait, &m), Clock::now()};
    x11_wm_frame_to_place(d, w.win, under_i3, left, top);
    show_picture(w);
    if (!thread_start_masked(serve, &w, &reason)) {
        close_all(w);
        return fail("The window could not be opened: " + reason + ".");
    }
    std::atexit(hold_window_thread);
    return 1;
}

// The picture has changed: put now, or at the frame's end when the last put was within it.
void present_now(X11State& w) {
    if (w.dpy && menu_ready_to_open()) wakeup_signal(w.wake); // to open it: before_sleep
    // Set, the put to come takes what was drawn: it is cleared before that put takes the
    // picture's changes, and this drawing was done, under the picture's lock, before this look.
    if (w.deferred.load()) return;
    std::lock_guard<std::mutex> g(w.lock);
    if (!w.dpy || w.deferred.load()) return; // not open, or the frame's put will show it
    const auto now = Clock::now();
    if (now - w.last_put < FRAME) {
        w.deferred.store(true);
        wakeup_signal(w.wake); // to put it at the frame's end
        return;
    }
    w.last_put = now;
    x11_image_present(w.image, false);
    // What the connection read meanwhile waits in Xlib's queue, not on the socket the window
    // thread polls: wake it for those.
    if (XEventsQueued(w.dpy, QueuedAlready) > 0) wakeup_signal(w.wake);
}

// A stop that comes to this thread while it holds the connection waits until it is let go:
// the window thread needs the connection to let go of the menu's grabs first.
void present_picture() {
    X11State& w = state();
    // A put may follow: what the program asked done first is done before the connection is
    // held, so that neither the window thread nor a stop waits for it (a console that takes no
    // output). A put to come at the frame's end will take this drawing: nothing to do first.
    if (w.dpy && !w.deferred.load()) kit_before_put();
    stop_hold();
    present_now(w);
    stop_release();
}

} // namespace

extern "C" const VelmoraBackend velmora_x11_backend = {"X11", can_serve, open_window,
                                                       present_picture, nullptr};
