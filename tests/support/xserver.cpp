// The Xlib/XTest calls the real-window tests are made of, on an Xvfb of their own.
#include "tests/support/xserver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "tests/support/test_support.h"

namespace {

// Drives one X display as a user and a window manager would, and reads back what it shows. The
// constructor waits for the server and connects; the other methods send their requests over that
// single connection, dpy_. Methods that change something end with XSync, so the server has handled
// the request before the test goes on, though the program under test may still have to react. The
// waiting methods therefore poll against a deadline taken from now_ms, a steady clock that changes
// of the system time do not disturb.
long now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A window that vanished between two requests (its program ended) is an answer, not a
// reason to end the test program, which is what Xlib's default handler does.
int ignore_x_error(Display*, XErrorEvent*) {
    return 0;
}

std::string property_text(Display* dpy, Window w, Atom property) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string text;
    // The length counts 32-bit units, so at most 4096 bytes are read. Properties that are not made
    // of 8-bit items give an empty string, as missing ones do.
    if (XGetWindowProperty(dpy, w, property, 0, 1024, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 8)
        text.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    return text;
}

} // namespace

XServer::XServer(int width, int height, int depth)
    : server_(width, height, depth), width_(width), height_(height) {
    XSetErrorHandler(ignore_x_error);
    for (long end = now_ms() + 5000; !dpy_ && now_ms() < end; sleep_ms(20))
        dpy_ = XOpenDisplay(name().c_str());
    int event, error, major, minor;
    if (!dpy_ || !XTestQueryExtension(dpy_, &event, &error, &major, &minor)) {
        if (dpy_) XCloseDisplay(dpy_);
        throw std::runtime_error("cannot connect to Xvfb " + name() + " with XTest");
    }
}

XServer::~XServer() {
    if (dpy_) XCloseDisplay(dpy_);
}

void XServer::kill_server() {
    dpy_ = nullptr; // closing it would meet the dead server and end the test
    server_.stop();
}

Window XServer::root() const {
    return DefaultRootWindow(dpy_);
}

std::string XServer::title(Window w) {
    std::string t = property_text(dpy_, w, XA_WM_NAME);
    if (t.empty()) t = property_text(dpy_, w, XInternAtom(dpy_, "_NET_WM_NAME", False));
    return t;
}

Window XServer::find_window(const std::string& wanted, int timeout_ms) {
    Atom net_name = XInternAtom(dpy_, "_NET_WM_NAME", False);
    // The deadline is checked after the search, so even a timeout of 0 looks once.
    for (long end = now_ms() + timeout_ms;; sleep_ms(10)) {
        Window root_back, parent, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(dpy_, root(), &root_back, &parent, &children, &count)) {
            // XQueryTree lists children from the bottom of the stack up, so among windows of the
            // same name the lowest viewable one is found.
            for (unsigned i = 0; i < count && !found; ++i) {
                XWindowAttributes a;
                if (!XGetWindowAttributes(dpy_, children[i], &a) || a.map_state != IsViewable)
                    continue;
                if (property_text(dpy_, children[i], XA_WM_NAME) == wanted ||
                    property_text(dpy_, children[i], net_name) == wanted)
                    found = children[i];
            }
            if (children) XFree(children);
        }
        if (found || now_ms() >= end) return found;
    }
}

bool XServer::wait_viewable(Window w, bool viewable, int timeout_ms) {
    for (long end = now_ms() + timeout_ms;; sleep_ms(10)) {
        XWindowAttributes a;
        // A window that is gone counts as not viewable, so waiting for false also succeeds when it
        // was destroyed.
        bool is = XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable;
        if (is == viewable) return true;
        if (now_ms() >= end) return false;
    }
}

Rect XServer::client_area(Window w) {
    XWindowAttributes a;
    int x, y;
    Window child;
    if (!XGetWindowAttributes(dpy_, w, &a) ||
        !XTranslateCoordinates(dpy_, w, root(), 0, 0, &x, &y, &child))
        return {};
    return {x, y, a.width, a.height};
}

bool XServer::fixed_size(Window w, int* width, int* height) {
    XSizeHints hints{};
    long supplied = 0;
    if (!XGetWMNormalHints(dpy_, w, &hints, &supplied)) return false;
    // The flags tell which hints the program really set; without both, the sizes mean nothing and
    // *width and *height stay untouched.
    if (!(hints.flags & PMinSize) || !(hints.flags & PMaxSize)) return false;
    *width = hints.min_width;
    *height = hints.min_height;
    return hints.min_width == hints.max_width && hints.min_height == hints.max_height;
}

void XServer::move_pointer(int x, int y) {
    // The last argument is a delay in milliseconds, and CurrentTime is 0: the event happens at
    // once.
    XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), x, y, CurrentTime);
    XSync(dpy_, False);
}

void XServer::button(int number, bool down) {
    XTestFakeButtonEvent(dpy_, unsigned(number), down ? True : False, CurrentTime);
    XSync(dpy_, False);
}

void XServer::click(int x, int y, int number) {
    // The server handles requests in order, so the pointer has arrived before the button goes
    // down.
    move_pointer(x, y);
    button(number, true);
    button(number, false);
}

void XServer::focus(Window w) {
    XSetInputFocus(dpy_, w, RevertToPointerRoot, CurrentTime);
    XSync(dpy_, False);
}

void XServer::key(const char* keysym) {
    KeyCode code = XKeysymToKeycode(dpy_, XStringToKeysym(keysym));
    // An unknown name or a keysym on no key gives code 0, and nothing is sent. No modifier is
    // pressed either: "A" presses the same key as "a".
    if (!code) return;
    XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
    XSync(dpy_, False);
}

Shot XServer::grab(const Rect& want) {
    Rect area = want;
    area.x = std::clamp(area.x, 0, width_);
    area.y = std::clamp(area.y, 0, height_);
    area.width = std::clamp(want.x + want.width, 0, width_) - area.x;
    area.height = std::clamp(want.y + want.height, 0, height_) - area.y;
    return grab_window(root(), area);
}

Shot XServer::grab_window(Window w, const Rect& area) {
    Shot shot;
    if (area.width <= 0 || area.height <= 0) return shot;
    XErrorHandler before = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XImage* image = XGetImage(dpy_, w, area.x, area.y, unsigned(area.width), unsigned(area.height),
                              AllPlanes, ZPixmap);
    XSetErrorHandler(before);
    if (!image) return shot;
    shot.width = area.width;
    shot.height = area.height;
    shot.pixels.resize(std::size_t(area.width) * area.height);
    // Xvfb is TrueColor: the masks say where each channel is and how wide (8 bits at depth 24,
    // 5 or 6 at depth 16); each is given as 0..255.
    auto channel = [](unsigned long value, unsigned long mask) {
        if (!mask) return 0u;
        while (!(mask & 1)) {
            mask >>= 1;
            value >>= 1;
        }
        return unsigned((value & mask) * 255 / mask);
    };
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            unsigned long p = XGetPixel(image, x, y);
            shot.pixels[std::size_t(y) * area.width + x] = channel(p, image->red_mask) << 16 |
                                                           channel(p, image->green_mask) << 8 |
                                                           channel(p, image->blue_mask);
        }
    XDestroyImage(image);
    return shot;
}

std::uint32_t XServer::pixel(int x, int y) {
    Shot s = grab({x, y, 1, 1});
    // The all-ones value cannot be a grabbed colour, whose top byte is 0, so it marks a point off
    // the screen or a failed grab.
    return s.pixels.empty() ? 0xFFFFFFFFu : s.pixels[0];
}

void XServer::set_resources(const std::string& resources) {
    XChangeProperty(dpy_, root(), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()),
                    int(resources.size()));
    XSync(dpy_, False);
}

void XServer::close_request(Window w) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window; whether it
    // then closes is up to that program.
    XSendEvent(dpy_, w, False, NoEventMask, &ev);
    XSync(dpy_, False);
}

void XServer::unmap(Window w) {
    XUnmapWindow(dpy_, w);
    XSync(dpy_, False);
}

void XServer::map(Window w) {
    XMapWindow(dpy_, w);
    XSync(dpy_, False);
}

Window XServer::cover(const Rect& r, std::uint32_t rgb) {
    XSetWindowAttributes a{};
    a.background_pixel = rgb; // depth 24 TrueColor: the pixel is 0xRRGGBB
    // Override-redirect keeps window managers from placing or framing the window. The server
    // paints the background itself, so no expose events need handling; the window stays until
    // destroy is called or the connection ends.
    a.override_redirect = True;
    Window w = XCreateWindow(dpy_, root(), r.x, r.y, unsigned(r.width), unsigned(r.height), 0,
                             CopyFromParent, InputOutput, CopyFromParent,
                             CWBackPixel | CWOverrideRedirect, &a);
    XMapRaised(dpy_, w);
    XSync(dpy_, False);
    return w;
}

void XServer::destroy(Window w) {
    XDestroyWindow(dpy_, w);
    XSync(dpy_, False);
}
