// The picture menu's first opening on a cold font cache, seen from outside the program: a right
// press in the window, then, until the menu shows, the window covered and uncovered again and
// again, each time timed until it has repainted what was under the cover. Prints, in
// milliseconds: the press to the menu shown, the longest uncover to repaint, the longest gap
// between two repaints, and how many repaints there were. fontconfig's setup is the caller's
// (FONTCONFIG_FILE, a fresh cache directory).
// Usage: cold_menu_probe VELMORA WORK_DIR
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../floors/probe_child.h"
#include "../floors/x_probe.h"

namespace {

constexpr std::uint32_t COVER = 0x3366CC, MENU_BORDER = 0x7A7A7A;

// The menu's popup once its border is drawn: a viewable override-redirect window typed as a
// popup menu.
bool menu_shown(Display* d) {
    const Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
    const Atom menu = XInternAtom(d, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False);
    Window root_back = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    XQueryTree(d, DefaultRootWindow(d), &root_back, &parent, &kids, &n);
    bool shown = false;
    for (unsigned i = 0; i < n && !shown; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, kids[i], &a) || a.map_state != IsViewable ||
            !a.override_redirect)
            continue;
        Atom got = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, kids[i], type, 0, 1, False, XA_ATOM, &got, &format, &count,
                               &after, &data) == Success &&
            data && count == 1 && *reinterpret_cast<Atom*>(data) == menu)
            shown = pixel(d, DefaultRootWindow(d), a.x, a.y) == MENU_BORDER;
        if (data) XFree(data);
    }
    if (kids) XFree(kids);
    return shown;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: cold_menu_probe VELMORA WORK_DIR\n");
        return 2;
    }
    end_after(120);
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    char* child_argv[] = {argv[1], nullptr};
    int to = -1, from = -1;
    if (start_piped(argv[2], child_argv, &to, &from) < 0) return 1;
    const Window w = find_window(d, "Windows BGI");
    if (!w) return 1;
    int wx = 0, wy = 0;
    Window child = 0;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &wx, &wy, &child);
    const int px = wx + 320, py = wy + 400; // under the cover, away from where the menu opens

    XTestFakeMotionEvent(d, -1, wx + 200, wy + 150, CurrentTime);
    XTestFakeButtonEvent(d, 3, True, CurrentTime);
    XTestFakeButtonEvent(d, 3, False, CurrentTime);
    XSync(d, False);
    const double pressed = now_ms();
    double last_repaint = pressed, longest_repaint = 0, longest_gap = 0, shown_at = 0;
    int repaints = 0;
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixel = COVER;
    for (bool shown = false; !shown;) {
        const Window cover =
            XCreateWindow(d, DefaultRootWindow(d), wx, wy + 300, 640, 180, 0, CopyFromParent,
                          InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
        XMapRaised(d, cover);
        XSync(d, False);
        while (pixel(d, DefaultRootWindow(d), px, py) != COVER)
            sleep_ms(0);
        XDestroyWindow(d, cover);
        XSync(d, False);
        const double uncovered = now_ms();
        while (pixel(d, DefaultRootWindow(d), px, py) == COVER)
            if (menu_shown(d)) break;
        const double repainted = now_ms();
        ++repaints;
        longest_repaint = std::max(longest_repaint, repainted - uncovered);
        longest_gap = std::max(longest_gap, repainted - last_repaint);
        last_repaint = repainted;
        shown = menu_shown(d);
        if (shown) shown_at = now_ms();
    }
    std::printf("%.1f %.1f %.1f %d\n", shown_at - pressed, longest_repaint, longest_gap, repaints);
    kill(probe_child, SIGKILL);
    return 0;
}
