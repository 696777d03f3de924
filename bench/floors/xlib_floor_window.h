// What the plain Xlib floors share: the editor's 640 x 480 window, the way the kit's X11 backend
// opens it (no background: the picture paints it all), its picture a MIT-SHM segment the X server
// reads in place, and a line drawn into that picture.
#pragma once
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/ipc.h>
#include <sys/shm.h>

struct FloorWindow {
    Display* d = nullptr;
    Window w = 0;
    GC gc = nullptr;
    XShmSegmentInfo shm{};
    XImage* image = nullptr;
    std::uint32_t* pixels = nullptr;
};

constexpr int FLOOR_W = 640, FLOOR_H = 480;

// Opens the window hearing `events` (and its map), waits until it is mapped and puts the whole
// picture. False, said on the standard error, when there is no display with MIT-SHM.
inline bool open_floor_window(FloorWindow* f, long events, const char* who) {
    Display* d = f->d = XOpenDisplay(nullptr);
    if (!d || !XShmQueryExtension(d)) {
        std::fprintf(stderr, "%s: no display with MIT-SHM\n", who);
        return false;
    }
    const int screen = DefaultScreen(d);
    XSetWindowAttributes a{};
    a.background_pixmap = None;
    a.event_mask = events | StructureNotifyMask;
    f->w = XCreateWindow(d, RootWindow(d, screen), 0, 0, FLOOR_W, FLOOR_H, 0, CopyFromParent,
                         InputOutput, CopyFromParent, CWBackPixmap | CWEventMask, &a);
    XStoreName(d, f->w, "Windows BGI");
    XSizeHints hints{};
    hints.flags = PPosition | PMinSize | PMaxSize;
    hints.min_width = hints.max_width = FLOOR_W;
    hints.min_height = hints.max_height = FLOOR_H;
    XSetWMNormalHints(d, f->w, &hints);
    XMapWindow(d, f->w);
    f->gc = XCreateGC(d, f->w, 0, nullptr);
    XShmSegmentInfo& shm = f->shm;
    f->image =
        XShmCreateImage(d, DefaultVisual(d, screen), 24, ZPixmap, nullptr, &shm, FLOOR_W, FLOOR_H);
    shm.shmid =
        shmget(IPC_PRIVATE, std::size_t(f->image->bytes_per_line) * FLOOR_H, IPC_CREAT | 0600);
    shm.shmaddr = f->image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    shm.readOnly = True;
    XShmAttach(d, &shm);
    f->pixels = reinterpret_cast<std::uint32_t*>(f->image->data);
    for (XEvent e;;) {
        XNextEvent(d, &e);
        if (e.type == MapNotify) break;
    }
    shmctl(shm.shmid, IPC_RMID, nullptr); // attached by the server by now
    XShmPutImage(d, f->w, f->gc, f->image, 0, 0, 0, 0, FLOOR_W, FLOOR_H, False);
    XFlush(d);
    return true;
}

// Bresenham, in white, clipped to the picture.
inline void floor_line(std::uint32_t* pixels, int x1, int y1, int x2, int y2) {
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        if (x1 >= 0 && x1 < FLOOR_W && y1 >= 0 && y1 < FLOOR_H)
            pixels[y1 * FLOOR_W + x1] = 0xFFFFFF;
        if (x1 == x2 && y1 == y2) return;
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x1 += sx;
        if (e2 <= dx) err += dx, y1 += sy;
    }
}

// Puts only the box of the line between the two points.
inline void floor_put_box(const FloorWindow& f, int x1, int y1, int x2, int y2) {
    const int left = x1 < x2 ? x1 : x2, top = y1 < y2 ? y1 : y2;
    XShmPutImage(f.d, f.w, f.gc, f.image, left, top, left, top, unsigned(std::abs(x2 - x1) + 1),
                 unsigned(std::abs(y2 - y1) + 1), False);
}
