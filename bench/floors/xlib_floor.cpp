// The plain Xlib floor: the least a program can do for the editor's window, the way the kit's X11
// backend does it. One thread; the picture is a MIT-SHM segment the X server reads in place. It
// opens the same 640 x 480 window (no background: the picture paints it all), prints "ready" once
// it is mapped and shown, prints "press X Y" for each left press, and on every second press draws
// the line between the last two into its picture and puts only the line's rectangle; an
// exposure puts the whole picture. Like the kit's window it hears the pointer's moves and the
// buttons' releases (the kit keeps the position and pairs double clicks); it keeps the last
// position and nothing more. It ends when its standard input ends.
#include <cstdio>
#include <poll.h>
#include <unistd.h>

#include "xlib_floor_window.h"

namespace {

int pointer_x = 0, pointer_y = 0; // kept, as the kit keeps it

} // namespace

int main() {
    FloorWindow f;
    if (!open_floor_window(&f,
                           ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                           "xlib_floor"))
        return 2;
    Display* d = f.d;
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
                XShmPutImage(d, f.w, f.gc, f.image, 0, 0, 0, 0, FLOOR_W, FLOOR_H, False);
            } else if (e.type == ButtonPress && e.xbutton.button == Button1) {
                const int x = e.xbutton.x, y = e.xbutton.y;
                std::printf("press %d %d\n", x, y);
                std::fflush(stdout);
                if (++presses % 2 == 0) {
                    floor_line(f.pixels, last_x, last_y, x, y);
                    floor_put_box(f, last_x, last_y, x, y);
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
    XShmDetach(d, &f.shm);
    std::fprintf(stderr, "%s", pointer_x + pointer_y < 0 ? "?" : ""); // the position is used
    XCloseDisplay(d);
    return 0;
}
