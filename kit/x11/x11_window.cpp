// The X11 window: created, placed and shown on the thread that calls initwindow, with the picture
// shared with the server. Then one thread of the kit's own waits on the display's socket and
// serves its events. A drawing call puts what it drew itself, on the same connection: no
// wake-up of the window thread stands between a drawing and the server. The connection is used
// by one thread at a time (x_lock), never while the window thread sleeps in its poll; drawing
// that follows a put within a frame is merged into one put at the frame's end, which the window
// thread makes.
#include "kit/x11/x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <pthread.h>
#include <system_error>
#include <thread>

#include "kit/picture.h"
#include "kit/x11/window_x11.h"
#include "kit/x11/x11_buttons.h"
#include "kit/x11/x11_events.h"
#include "kit/x11/x11_i3.h"
#include "kit/x11/x11_lost_display.h"
#include "kit/x11/x11_menu.h"
#include "kit/x11/x11_property.h"
#include "kit/x11/x11_scale.h"

namespace {

X11Served& served() {
    static X11Served& s = *new X11Served; // outlives exit's destructors, like the thread
    return s;
}
std::atomic<int> wake_fd{-1};

// Every Xlib call on the connection after the opening holds it. Never destroyed: the window thread
// may still hold it while exit runs.
std::mutex& x_lock() {
    static std::mutex& m = *new std::mutex;
    return m;
}

using Clock = std::chrono::steady_clock;
constexpr auto FRAME = std::chrono::milliseconds(8);
// Under x_lock: when the last put of drawing went, and whether drawing since waits for the
// frame's end.
Clock::time_point last_put{};
bool deferred = false;

void wake_window_thread() {
    const int fd = wake_fd.load();
    const std::uint64_t one = 1;
    if (fd >= 0 && write(fd, &one, sizeof one) < 0) {
    } // a full counter has woken it already
}

// What the connection read while another thread held it waits in Xlib's queue, not on the
// socket the window thread polls: wake it for those. The caller holds x_lock.
void hand_over_queued(Display* d) {
    if (XEventsQueued(d, QueuedAlready) > 0) wake_window_thread();
}

constexpr long BUTTONS = ButtonPressMask | ButtonReleaseMask; // x11_buttons.h, where it opens
constexpr long EVENTS = ExposureMask | PointerMotionMask | KeyPressMask | KeyReleaseMask |
                        FocusChangeMask | StructureNotifyMask | PropertyChangeMask;

// The picture fits a visual of 32-bit pixels 0x00RRGGBB.
bool picture_fits(Display* d, Visual* v) {
    return DefaultDepth(d, DefaultScreen(d)) == 24 && v->c_class == TrueColor &&
           v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 && v->blue_mask == 0xFF;
}

void name_window(Display* d, Window win, const char* title) {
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

void fix_size(Display* d, Window win, int w, int h) {
    XSizeHints hints{};
    hints.flags = PPosition | PMinSize | PMaxSize | PWinGravity;
    hints.min_width = hints.max_width = w;
    hints.min_height = hints.max_height = h;
    hints.win_gravity = NorthWestGravity;
    XSetWMNormalHints(d, win, &hints);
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

// Once shown, a window manager may have framed it: the frame's corner goes to the place. Not
// under i3, which centres a floating window wherever it asks to be and announces neither a work
// area nor its frames' extents: a move there puts the client at the place and i3's title bar
// above the screen, and i3 centres the window again when the user floats it anew.
void frame_to_place(Display* d, Window win, int left, int top) {
    if (x11_i3_running(d)) return;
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

void drain(X11Served& w) {
    while (XPending(w.dpy)) {
        XEvent e;
        XNextEvent(w.dpy, &e);
        x11_on_event(w, e);
    }
}

// The milliseconds until a deferred put is due, -1 for none; the caller holds x_lock.
int deferred_due_ms(X11Served& w) {
    if (!deferred) return -1;
    const auto left = last_put + FRAME - Clock::now();
    if (left > Clock::duration::zero())
        return int(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    deferred = false;
    last_put = Clock::now();
    x11_image_present(w.image, false);
    return -1;
}

[[noreturn]] void serve(X11Served* w) {
    const int fd = wake_fd.load();
    pollfd fds[2] = {{ConnectionNumber(w->dpy), POLLIN, 0}, {fd, POLLIN, 0}};
    for (;;) {
        int timeout = -1;
        {
            std::lock_guard<std::mutex> g(x_lock());
            drain(*w);
            timeout = deferred_due_ms(*w);
            XFlush(w->dpy);
        }
        if (poll(fds, 2, timeout) < 0) {
            if (errno != EINTR) usleep(100000); // rather than spin
            continue;
        }
        if (fds[1].revents & POLLIN) {
            std::uint64_t count = 0;
            if (read(fd, &count, sizeof count) < 0) {
            } // another read took it: nothing is lost, the loop looks at everything
        }
    }
}

// The window thread takes no signals: they all go to the main thread.
bool start_thread(X11Served& w, std::string* why) {
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    bool started = true;
    try {
        std::thread(serve, &w).detach();
    } catch (const std::system_error& e) {
        *why = std::string("The window could not be opened: ") + e.what() + ".";
        started = false;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return started;
}

void close_all(X11Served& w) {
    x11_buttons_close();
    x11_image_close(w.image);
    const int fd = wake_fd.exchange(-1);
    if (fd >= 0) close(fd);
    XCloseDisplay(w.dpy);
    w = X11Served{};
}

} // namespace

X11Opening x11_open(int left, int top, const char* title, bool close_ends_process,
                    std::string* why) {
    watch_x11_display_loss(); // before the display is first opened
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return X11Opening::no_display;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return X11Opening::no_display;
    const int screen = DefaultScreen(d);
    Visual* visual = DefaultVisual(d, screen);
    if (!picture_fits(d, visual)) {
        XCloseDisplay(d);
        return X11Opening::no_display;
    }
    X11Served& w = served();
    w.dpy = d;
    w.zoom = x11_choose_scale(d);
    w.close_ends_process = close_ends_process;
    const int width = PICTURE_W * w.zoom, height = PICTURE_H * w.zoom;

    x11_open_place(d, &left, &top);
    XSetWindowAttributes a{};
    a.background_pixmap = None; // the picture paints it all; the server never clears it first
    a.border_pixel = 0;
    const bool own_buttons = x11_buttons_open();
    a.event_mask = own_buttons ? EVENTS : EVENTS | BUTTONS;
    a.bit_gravity = NorthWestGravity;
    w.win = XCreateWindow(d, RootWindow(d, screen), left, top, unsigned(width), unsigned(height), 0,
                          CopyFromParent, InputOutput, visual,
                          CWBackPixmap | CWBorderPixel | CWEventMask | CWBitGravity, &a);
    name_window(d, w.win, title);
    fix_size(d, w.win, width, height);
    w.protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    w.delete_window = XInternAtom(d, "WM_DELETE_WINDOW", False);
    w.wm_state = XInternAtom(d, "_NET_WM_STATE", False);
    w.icccm_state = XInternAtom(d, "WM_STATE", False);
    x11_end_if_destroyed(w.win);
    XSetWMProtocols(d, w.win, &w.delete_window, 1);
    if (own_buttons) x11_buttons_watch(w);
    w.buttons_apart = own_buttons;
    x11_menu_watch(w);

    const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0 || !x11_image_open(w.image, d, w.win, visual, w.zoom)) {
        if (fd >= 0) close(fd);
        *why = "The window's picture could not be made.";
        close_all(w);
        return X11Opening::failed;
    }
    wake_fd.store(fd);
    Mapping m{d, w.win};
    x11_show_without_focus({d, w.win}, map_and_wait, &m);
    frame_to_place(d, w.win, left, top);
    x11_image_present(w.image, true);
    if (!start_thread(w, why)) {
        close_all(w);
        return X11Opening::failed;
    }
    return X11Opening::opened;
}

void x11_picture_changed() {
    std::lock_guard<std::mutex> g(x_lock());
    X11Served& w = served();
    if (!w.dpy || deferred) return; // not open yet, or the frame's put will show it
    const auto now = Clock::now();
    if (now - last_put < FRAME) {
        deferred = true;
        wake_window_thread(); // to put it at the frame's end
        return;
    }
    last_put = now;
    x11_image_present(w.image, false);
    hand_over_queued(w.dpy);
}
