// The plain Xlib floor: the least a program can do for the editor's window, the way the kit's X11
// backend does it. One thread; the picture is a MIT-SHM segment the X server reads in place. It
// opens the same 640 x 480 window (no background: the picture paints it all), prints "ready" once
// it is mapped and shown, prints "press X Y" for each left press, and on every second press draws
// the line between the last two into its picture and puts only the line's rectangle; an
// exposure puts the whole picture. Like the kit's window it hears the pointer's moves and the
// buttons' releases (the kit keeps the position and pairs double clicks); it keeps the last
// position and nothing more. It ends when its standard input ends.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

namespace {

constexpr int W = 640, H = 480;
std::uint32_t* pixels = nullptr;
int pointer_x = 0, pointer_y = 0; // kept, as the kit keeps it

void line(int x1, int y1, int x2, int y2) {
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        if (x1 >= 0 && x1 < W && y1 >= 0 && y1 < H) pixels[y1 * W + x1] = 0xFFFFFF;
        if (x1 == x2 && y1 == y2) return;
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x1 += sx;
        if (e2 <= dx) err += dx, y1 += sy;
    }
}

} // namespace

int main() {
    Display* d = XOpenDisplay(nullptr);
    if (!d || !XShmQueryExtension(d)) {
        std::fprintf(stderr, "xlib_floor: no display with MIT-SHM\n");
        return 2;
    }
    const int screen = DefaultScreen(d);
    XSetWindowAttributes a{};
    a.background_pixmap = None;
    a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                   StructureNotifyMask;
    Window w = XCreateWindow(d, RootWindow(d, screen), 0, 0, W, H, 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWBackPixmap | CWEventMask, &a);
    XStoreName(d, w, "Windows BGI");
    XSizeHints hints{};
    hints.flags = PPosition | PMinSize | PMaxSize;
    hints.min_width = hints.max_width = W;
    hints.min_height = hints.max_height = H;
    XSetWMNormalHints(d, w, &hints);
    XMapWindow(d, w);
    GC gc = XCreateGC(d, w, 0, nullptr);
    XShmSegmentInfo shm{};
    XImage* image = XShmCreateImage(d, DefaultVisual(d, screen), 24, ZPixmap, nullptr, &shm, W, H);
    shm.shmid = shmget(IPC_PRIVATE, std::size_t(image->bytes_per_line) * H, IPC_CREAT | 0600);
    shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    shm.readOnly = True;
    XShmAttach(d, &shm);
    pixels = reinterpret_cast<std::uint32_t*>(image->data);
    for (XEvent e;;) {
        XNextEvent(d, &e);
        if (e.type == MapNotify) break;
    }
    shmctl(shm.shmid, IPC_RMID, nullptr); // attached by the server by now
    XShmPutImage(d, w, gc, image, 0, 0, 0, 0, W, H, False);
    XFlush(d);
    std::printf("ready\n");
    std::fflush(stdout);

    int presses = 0, last_x = 0, last_y = 0;
    pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {0, POLLIN, 0}};
    for (;;) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == MotionNotify) {
                pointer_x = e.xmotion.x;
                pointer_y = e.xmotion.y;
            } else if (e.type == Expose && e.xexpose.count == 0) {
                XShmPutImage(d, w, gc, image, 0, 0, 0, 0, W, H, False);
            } else if (e.type == ButtonPress && e.xbutton.button == Button1) {
                const int x = e.xbutton.x, y = e.xbutton.y;
                std::printf("press %d %d\n", x, y);
                std::fflush(stdout);
                if (++presses % 2 == 0) {
                    line(last_x, last_y, x, y);
                    const int left = last_x < x ? last_x : x, top = last_y < y ? last_y : y;
                    XShmPutImage(d, w, gc, image, left, top, left, top,
                                 unsigned(std::abs(x - last_x) + 1),
                                 unsigned(std::abs(y - last_y) + 1), False);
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
    XShmDetach(d, &shm);
    std::fprintf(stderr, "%s", pointer_x + pointer_y < 0 ? "?" : ""); // the position is used
    XCloseDisplay(d);
    return 0;
}
