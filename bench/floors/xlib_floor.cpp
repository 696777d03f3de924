// The plain Xlib floor: the least a program can do for the editor's window. It opens the same
// 640 x 480 window, prints "ready" once it is mapped, prints "press X Y" for each left press, and
// on every second press draws the line between the last two into its own picture and puts only
// the line's rectangle. It ends when its standard input ends.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr int W = 640, H = 480;
std::uint32_t pixels[H][W];

void line(int x1, int y1, int x2, int y2) {
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        if (x1 >= 0 && x1 < W && y1 >= 0 && y1 < H) pixels[y1][x1] = 0xFFFFFF;
        if (x1 == x2 && y1 == y2) return;
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x1 += sx;
        if (e2 <= dx) err += dx, y1 += sy;
    }
}

} // namespace

int main() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "xlib_floor: no display\n");
        return 2;
    }
    const int screen = DefaultScreen(d);
    Window w =
        XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, W, H, 0, 0, BlackPixel(d, screen));
    XStoreName(d, w, "Windows BGI");
    XSizeHints hints{};
    hints.flags = PPosition | PMinSize | PMaxSize;
    hints.min_width = hints.max_width = W;
    hints.min_height = hints.max_height = H;
    XSetWMNormalHints(d, w, &hints);
    XSelectInput(d, w, ExposureMask | ButtonPressMask | StructureNotifyMask);
    XMapWindow(d, w);
    GC gc = XCreateGC(d, w, 0, nullptr);
    XImage* image = XCreateImage(d, DefaultVisual(d, screen), 24, ZPixmap, 0,
                                 reinterpret_cast<char*>(pixels), W, H, 32, W * 4);
    for (XEvent e;;) {
        XNextEvent(d, &e);
        if (e.type == MapNotify) break;
    }
    XPutImage(d, w, gc, image, 0, 0, 0, 0, W, H);
    XFlush(d);
    std::printf("ready\n");
    std::fflush(stdout);

    int presses = 0, last_x = 0, last_y = 0;
    pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {0, POLLIN, 0}};
    for (;;) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == Expose && e.xexpose.count == 0) {
                XPutImage(d, w, gc, image, 0, 0, 0, 0, W, H);
            } else if (e.type == ButtonPress && e.xbutton.button == Button1) {
                const int x = e.xbutton.x, y = e.xbutton.y;
                std::printf("press %d %d\n", x, y);
                std::fflush(stdout);
                if (++presses % 2 == 0) {
                    line(last_x, last_y, x, y);
                    const int left = last_x < x ? last_x : x, top = last_y < y ? last_y : y;
                    XPutImage(d, w, gc, image, left, top, left, top,
                              unsigned(std::abs(x - last_x) + 1),
                              unsigned(std::abs(y - last_y) + 1));
                }
                last_x = x;
                last_y = y;
            }
        }
        XFlush(d);
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) {
            char buf[256];
            if (read(0, buf, sizeof buf) <= 0) break;
        }
    }
    image->data = nullptr; // the picture is static
    XDestroyImage(image);
    XCloseDisplay(d);
    return 0;
}
