// A program of the kit alone on X11, for the picture menu's test: it waits for the right
// button's press and release as a program may (the opening press of the menu is reported as
// every press is), then for a left press, and prints each with its point.
#include <cstdio>

#include "kit/graphics.h"
#include "kit/program_backends.h"

namespace {

void await(int kind, const char* name) {
    clearmouseclick(kind);
    waitmouseclick(kind);
    int x = 0, y = 0;
    peekmouseclick(kind, &x, &y);
    std::printf("%s %d %d\n", name, x, y);
    std::fflush(stdout);
}

} // namespace

int main() {
    use_program_backends();
    if (initwindow(640, 480) != 0) return 2;
    std::printf("open\n");
    std::fflush(stdout);
    clearmouseclick(WM_RBUTTONUP);
    await(WM_RBUTTONDOWN, "right press");
    waitmouseclick(WM_RBUTTONUP);
    int x = 0, y = 0;
    peekmouseclick(WM_RBUTTONUP, &x, &y);
    std::printf("right release %d %d\n", x, y);
    std::fflush(stdout);
    await(WM_LBUTTONDOWN, "left press");
    return 0;
}
