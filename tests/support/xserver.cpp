// A private Xvfb per test and the Xlib/XTest calls the real-window tests are made of.
#include "tests/support/xserver.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

long now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void sleep_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A window that vanished between two requests (its program ended) is an answer, not a
// reason to end the test program, which is what Xlib's default handler does.
int ignore_x_error(Display*, XErrorEvent*) {
    return 0;
}

// Reads "N\n" from Xvfb's -displayfd pipe; -1 when it closes first or time runs out.
int read_display_number(int fd, int timeout_ms) {
    std::string text;
    long end = now_ms() + timeout_ms;
    while (text.find('\n') == std::string::npos) {
        long left = end - now_ms();
        if (left <= 0) return -1;
        pollfd p{fd, POLLIN, 0};
        int r = poll(&p, 1, int(left));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return -1;
        char buf[32];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        text.append(buf, std::size_t(n));
    }
    int number = -1;
    if (std::sscanf(text.c_str(), "%d", &number) != 1) return -1;
    return number;
}

std::string property_text(Display* dpy, Window w, Atom property) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(dpy, w, property, 0, 1024, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 8)
        text.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    return text;
}

} // namespace

XServer::XServer(int width, int height) : width_(width), height_(height) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // The write end must survive exec in Xvfb only: an inheritable copy, closed here after fork.
    int child_fd = fcntl(fds[1], F_DUPFD, 3);
    int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    std::string fd_arg = std::to_string(child_fd);
    std::string screen_arg = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // -wr: a white root, so that a window that is not shown never passes for a black picture.
    std::vector<std::string> args = {"Xvfb",     "-displayfd", fd_arg, "-screen",  "0",
                                     screen_arg, "-nolisten",  "tcp",  "-noreset", "-wr"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t parent = getpid();

    pid_ = fork();
    if (pid_ == 0) {
        // The server goes with the test program, even when that one is killed on a time-out.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(1);
        dup2(null_fd, 0);
        dup2(null_fd, 1);
        dup2(null_fd, 2);
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    close(child_fd);
    close(fds[1]);
    close(null_fd);
    if (pid_ < 0) {
        close(fds[0]);
        throw std::runtime_error("fork failed");
    }
    int number = read_display_number(fds[0], 10000);
    close(fds[0]);
    if (number < 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        throw std::runtime_error("Xvfb did not start (is it installed?)");
    }
    name_ = std::to_string(number);
    name_.insert(name_.begin(), ':'); // (":" + string trips a false -Wrestrict in g++ 12)
    XSetErrorHandler(ignore_x_error);
    for (long end = now_ms() + 5000; !dpy_ && now_ms() < end; sleep_ms(20))
        dpy_ = XOpenDisplay(name_.c_str());
    int event, error, major, minor;
    if (!dpy_ || !XTestQueryExtension(dpy_, &event, &error, &major, &minor)) {
        if (dpy_) XCloseDisplay(dpy_);
        dpy_ = nullptr;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        throw std::runtime_error("cannot connect to Xvfb " + name_ + " with XTest");
    }
}

XServer::~XServer() {
    if (dpy_) XCloseDisplay(dpy_);
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (long end = now_ms() + 3000; now_ms() < end; sleep_ms(10))
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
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
    for (long end = now_ms() + timeout_ms;; sleep_ms(10)) {
        Window root_back, parent, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(dpy_, root(), &root_back, &parent, &children, &count)) {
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
    if (!(hints.flags & PMinSize) || !(hints.flags & PMaxSize)) return false;
    *width = hints.min_width;
    *height = hints.min_height;
    return hints.min_width == hints.max_width && hints.min_height == hints.max_height;
}

void XServer::move_pointer(int x, int y) {
    XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), x, y, CurrentTime);
    XSync(dpy_, False);
}

void XServer::button(int number, bool down) {
    XTestFakeButtonEvent(dpy_, unsigned(number), down ? True : False, CurrentTime);
    XSync(dpy_, False);
}

void XServer::click(int x, int y, int number) {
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
    Shot shot;
    if (area.width <= 0 || area.height <= 0) return shot;
    XImage* image = XGetImage(dpy_, root(), area.x, area.y, unsigned(area.width),
                              unsigned(area.height), AllPlanes, ZPixmap);
    if (!image) return shot;
    shot.width = area.width;
    shot.height = area.height;
    shot.pixels.resize(std::size_t(area.width) * area.height);
    // Xvfb at depth 24 is TrueColor with 8 bits per channel: the masks say where each one is.
    auto channel = [](unsigned long value, unsigned long mask) {
        if (!mask) return 0u;
        while (!(mask & 1)) {
            mask >>= 1;
            value >>= 1;
        }
        return unsigned(value & mask);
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
    return s.pixels.empty() ? 0xFFFFFFFFu : s.pixels[0];
}

void XServer::close_request(Window w) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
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

// PNG with "stored" deflate blocks: no compression library needed, any viewer reads it.
namespace {

std::uint32_t crc32(const unsigned char* data, std::size_t n, std::uint32_t crc = 0) {
    static std::uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back((unsigned char)(v >> shift));
}

void chunk(std::vector<unsigned char>& out, const char* type,
           const std::vector<unsigned char>& data) {
    put32(out, std::uint32_t(data.size()));
    std::vector<unsigned char> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, crc32(body.data(), body.size()));
}

} // namespace

bool save_png(const std::string& path, const Shot& shot) {
    if (shot.width <= 0 || shot.height <= 0) return false;
    std::vector<unsigned char> raw;
    raw.reserve(std::size_t(shot.height) * (1 + 3 * std::size_t(shot.width)));
    for (int y = 0; y < shot.height; ++y) {
        raw.push_back(0); // filter: none
        for (int x = 0; x < shot.width; ++x) {
            std::uint32_t p = shot.at(x, y);
            raw.push_back((unsigned char)(p >> 16));
            raw.push_back((unsigned char)(p >> 8));
            raw.push_back((unsigned char)p);
        }
    }
    std::vector<unsigned char> z = {0x78, 0x01};
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    for (std::size_t at = 0; at < raw.size();) {
        std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back((unsigned char)n);
        z.push_back((unsigned char)(n >> 8));
        z.push_back((unsigned char)~n);
        z.push_back((unsigned char)(~n >> 8));
        z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + n));
        at += n;
    }
    put32(z, b << 16 | a);

    std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    put32(header, std::uint32_t(shot.width));
    put32(header, std::uint32_t(shot.height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, deflate, no filter, no interlace
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}
