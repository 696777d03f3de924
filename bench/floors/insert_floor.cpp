// The lean floor of an insert: the least one-thread Xlib program that does the editor's job for a
// line. It opens the same 640 x 480 window and hears left presses only: no moves, no releases,
// no exposures, no console. For each press it prints the echo the editor prints for that pick
// ("Selecionando ponto1:  X= .. Y= ..", then ponto2), byte for byte; on the second it draws the
// line between the two into its MIT-SHM picture (Bresenham) and puts only the line's box; then
// it waits for the next press. It prints "ready" once the window is mapped, and runs until it
// is killed.
#include <cstdio>

#include "xlib_floor_window.h"

int main() {
    FloorWindow f;
    if (!open_floor_window(&f, ButtonPressMask, "insert_floor")) return 2;
    XSelectInput(f.d, f.w, ButtonPressMask); // the structure's news are not the job
    std::printf("ready\n");
    std::fflush(stdout);

    // XNextEvent sends what is buffered (the put) before it sleeps.
    for (int pick = 1, last_x = 0, last_y = 0;; pick = 3 - pick) {
        XEvent e;
        do
            XNextEvent(f.d, &e);
        while (e.type != ButtonPress || e.xbutton.button != Button1);
        const int x = e.xbutton.x, y = e.xbutton.y;
        std::printf("Selecionando ponto%d:  X= %d Y= %d\n", pick, x, y);
        std::fflush(stdout);
        if (pick == 2) {
            floor_line(f.pixels, last_x, last_y, x, y);
            floor_put_box(f, last_x, last_y, x, y);
        }
        last_x = x;
        last_y = y;
    }
}
