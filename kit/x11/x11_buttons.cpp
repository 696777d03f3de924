#include "kit/x11/x11_buttons.h"

#include <poll.h>

#include <cerrno>
#include <mutex>

#include "kit/mouse.h"
#include "kit/report_kinds.h"
#include "kit/x11/x11_events.h"

namespace {

Display* buttons = nullptr;
X11Served* served = nullptr;

// The threads that look at the reports may be several; one reads the connection at a time.
// Never destroyed, like the window's state.
std::mutex& lock() {
    static std::mutex& m = *new std::mutex;
    return m;
}

// What has arrived when it looks, with one read of the socket: what comes while it hands that
// in is the next look's (or wakes the wait).
void drain() {
    std::lock_guard<std::mutex> g(lock());
    XEventsQueued(buttons, QueuedAfterReading);
    while (QLength(buttons) > 0) {
        XEvent e;
        XNextEvent(buttons, &e);
        if (e.type == ButtonPress || e.type == ButtonRelease) x11_on_event(*served, e);
    }
}

bool serves(int kind) {
    return kind != WM_MOUSEMOVE; // the moves come to the window thread
}

// Until the connection has something to read; drain() reads it.
void wait() {
    pollfd p{ConnectionNumber(buttons), POLLIN, 0};
    while (poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
}

constexpr MouseSource SOURCE{drain, serves, wait};

} // namespace

bool x11_buttons_open() {
    buttons = XOpenDisplay(nullptr);
    return buttons != nullptr;
}

void x11_buttons_watch(X11Served& w) {
    served = &w;
    XSelectInput(buttons, w.win, ButtonPressMask | ButtonReleaseMask);
    XSync(buttons, False); // selected before the window can be pressed
    // Events carry the number of the last request the server has done. Were that the round
    // trip's, Xlib could never be sure the round trip had said all it had to, and would read
    // the socket once more at every look to ask; one request more, which needs no answer,
    // settles it with the first event.
    XNoOp(buttons);
    XFlush(buttons);
    mouse_set_source(&SOURCE);
}

void x11_buttons_close() {
    mouse_set_source(nullptr);
    if (buttons) XCloseDisplay(buttons);
    buttons = nullptr;
}
