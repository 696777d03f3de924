// The editor's window and its picks, over the graphics kit.
#include "editor/picking.h"

#include <cstdio>

#include "kit/graphics.h"

void initgraphics() {
    // A drawing the kit puts at once shows after what was printed before it: a point's echo is
    // out before the line it ends, and in one write with the next prompt when the put waits.
    kit_call_before_put([] { std::fflush(stdout); });
    initwindow(640, 480, "Windows BGI", 0, 0, false, true);
}

// The point yielded is the one the left press carried, and the wait sleeps until that press
// instead of polling: no processor time while the user thinks, and no wake-up for the pointer's
// motion or any other report.
void read_mouse(int* x, int* y) {
    std::fflush(stdout);             // the prompt and the hint are on screen before the wait
    clearmouseclick(WM_LBUTTONDOWN); // presses made before the pick are forgotten
    waitmouseclick(WM_LBUTTONDOWN);
    // The press stays queued until the next pick begins; only a pick clears that queue.
    peekmouseclick(WM_LBUTTONDOWN, x, y);
}
