// The kit's API over the picture, the mouse state and the backend that serves the window.
#include "kit/graphics.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "kit/backend.h"
#include "kit/mouse.h"
#include "kit/picture.h"
#include "sys/early_end.h"
#include "sys/stop_signals.h"

namespace {

// All zero bytes, so it lives in zeroed static memory whose pages cost nothing until drawn
// on; and it has no destructor to run, so the window thread may still repaint while exit's
// destructors run.
Picture picture;
static_assert(std::is_trivially_destructible_v<Picture>);
std::atomic<bool> window_open{false};

// Every operation but initwindow needs the window; without one the run cannot go on.
void need_window() {
    if (window_open.load(std::memory_order_acquire)) return;
    backend_error_box("Error", "Drawing operation was attempted when there was no current window.");
    end_early();
}

// Runs one drawing step under the picture's lock, then lets the window show it. A stop waits
// for the lock to go: the window thread, which lets go of the menu's grabs before a stop, may
// be waiting for it to repaint.
template <typename Draw> void draw(Draw step) {
    need_window();
    stop_hold();
    {
        std::lock_guard<std::mutex> g(picture.lock);
        step(picture);
    }
    stop_release();
    backend_picture_changed();
}

} // namespace

Picture& kit_picture() {
    return picture;
}

void kit_reset() {
    window_open.store(false, std::memory_order_release);
    {
        std::lock_guard<std::mutex> g(picture.lock);
        picture_clear(picture, 0);
        picture_palette(WHITE, &picture.colour);
    }
    mouse_reset();
}

int initwindow(int width, int height, const char* title, int left, int top, bool dbflag,
               bool closeflag) {
    (void)dbflag;        // there is only ever the one picture, shown as it is drawn
    std::fflush(stdout); // the console's texts come before anything the window system prints
    if (window_open.load(std::memory_order_acquire))
        return -1; // one window per process: the open one stays current
    std::string why;
    bool opened = false;
    if (width != PICTURE_W || height != PICTURE_H) {
        why = "This graphics kit opens only a 640 x 480 drawing area (asked for " +
              std::to_string(width) + " x " + std::to_string(height) + ").";
    } else {
        kit_reset();
        opened =
            kit_open_listed(left, top, title ? title : "Windows BGI", closeflag, &why) != nullptr;
    }
    if (!opened) {
        backend_error_box("Error", why.empty() ? "The window could not be opened." : why.c_str());
        return -1;
    }
    window_open.store(true, std::memory_order_release);
    return 0;
}

void setcolor(int color) {
    need_window();
    std::lock_guard<std::mutex> g(picture.lock);
    picture_palette(color, &picture.colour); // numbers outside 0..255 leave the colour as it was
}

void line(int x1, int y1, int x2, int y2) {
    draw([&](Picture& p) { picture_line(p, x1, y1, x2, y2); });
}

void rectangle(int left, int top, int right, int bottom) {
    draw([&](Picture& p) { picture_rectangle(p, left, top, right, bottom); });
}

void circle(int x, int y, int radius) {
    draw([&](Picture& p) { picture_circle(p, x, y, radius); });
}

void clearmouseclick(int kind) {
    need_window();
    mouse_clear(kind);
}

bool ismouseclick(int kind) {
    need_window();
    return mouse_queued(kind);
}

int mousex() {
    need_window();
    return mouse_x();
}

int mousey() {
    need_window();
    return mouse_y();
}

void waitmouseclick(int kind) {
    need_window();
    mouse_wait_queued(kind);
}

bool peekmouseclick(int kind, int* x, int* y) {
    need_window();
    return mouse_peek(kind, x, y);
}
