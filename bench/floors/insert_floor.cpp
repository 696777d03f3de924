// The lean floor of an insert: the least one-thread Xlib program that does the editor's job for a
// line. It opens the same 640 x 480 window and hears left presses only: no moves, no releases,
// no exposures, no console. For each press it prints the echo the editor prints for that pick
// ("Selecionando ponto1:  X= .. Y= ..", then ponto2), byte for byte; on the second it draws the
// line between the two into its MIT-SHM picture (Bresenham) and puts only the line's box; then
// it waits for the next press. It prints "ready" once the window is mapped, and runs until it
// is killed.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace {

constexpr int W = 640, H = 480;
std::uint32_t* pixels = nullptr;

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
        std::fprintf(stderr, "insert_floor: no display with MIT-SHM\n");
        return 2;
    }
    const int screen = DefaultScreen(d);
    XSetWindowAttributes a{};
    a.background_pixmap = None;
    a.event_mask = ButtonPressMask | StructureNotifyMask; // the map, then presses alone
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
    XSelectInput(d, w, ButtonPressMask);  // the structure's news are not the job
    XShmPutImage(d, w, gc, image, 0, 0, 0, 0, W, H, False);
    XFlush(d);
    std::printf("ready\n");
    std::fflush(stdout);

    // XNextEvent sends what is buffered (the put) before it sleeps.
    for (int pick = 1, last_x = 0, last_y = 0;; pick = 3 - pick) {
        XEvent e;
        do
            XNextEvent(d, &e);
        while (e.type != ButtonPress || e.xbutton.button != Button1);
        const int x = e.xbutton.x, y = e.xbutton.y;
        std::printf("Selecionando ponto%d:  X= %d Y= %d\n", pick, x, y);
        std::fflush(stdout);
        if (pick == 2) {
            line(last_x, last_y, x, y);
            const int left = last_x < x ? last_x : x, top = last_y < y ? last_y : y;
            XShmPutImage(d, w, gc, image, left, top, left, top, unsigned(std::abs(x - last_x) + 1),
                         unsigned(std::abs(y - last_y) + 1), False);
        }
        last_x = x;
        last_y = y;
    }
}
