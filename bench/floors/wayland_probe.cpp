// One press -> echo measurement on a nested weston, whose output is a window of the X server of
// $DISPLAY: runs a program that opens the editor's window on $WAYLAND_DISPLAY (velmora, or the
// wl_shm floor) with no X display of its own, finds its black drawing area in weston's window,
// presses there through XTest and times the echo on its standard output.
// Usage: wayland_probe DIR velmora|floor PROGRAM        Prints "ECHO_MS"; exits 1 on failure.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "probe_child.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "wayland_probe: %s\n", what);
    std::exit(1);
}

int child_in = -1, child_out = -1;
std::string seen;

double await_output(const std::string& text, std::size_t from) {
    char buf[4096];
    while (seen.find(text, from) == std::string::npos) {
        ssize_t n = read(child_out, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail(("output ended; it was:\n" + seen).c_str());
        seen.append(buf, std::size_t(n));
    }
    return now_ms();
}

void say(const char* text) {
    if (write(child_in, text, std::strlen(text)) < 0) fail("write");
}

// weston's output window, by its class; weston may still be making it.
Window find_output(Display* d) {
    for (int tries = 0; tries < 500; ++tries, sleep_ms(10)) {
        Window root_ret, parent, *kids = nullptr;
        unsigned n = 0;
        XQueryTree(d, DefaultRootWindow(d), &root_ret, &parent, &kids, &n);
        Window found = 0;
        for (unsigned i = 0; i < n && !found; ++i) {
            XClassHint hint{};
            if (XGetClassHint(d, kids[i], &hint)) {
                if (hint.res_class && std::strcmp(hint.res_class, "Weston Compositor") == 0)
                    found = kids[i];
                XFree(hint.res_name);
                XFree(hint.res_class);
            }
        }
        if (kids) XFree(kids);
        if (found) return found;
    }
    fail("no weston output window");
}

// The 640 x 480 black area's corner in the output window, once the compositor shows it.
bool find_area(Display* d, Window out, int* ax, int* ay) {
    XWindowAttributes a;
    XGetWindowAttributes(d, out, &a);
    XImage* im = XGetImage(d, out, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!im) return false;
    auto at = [&](int x, int y) { return XGetPixel(im, x, y) & 0xFFFFFF; };
    bool found = false;
    for (int y = 1; y + 480 <= a.height && !found; ++y)
        for (int x = 1; x + 640 <= a.width && !found; ++x)
            if (at(x, y) == 0 && at(x - 1, y) != 0 && at(x, y - 1) != 0 && at(x + 639, y) == 0 &&
                at(x, y + 479) == 0 && at(x + 639, y + 479) == 0) {
                *ax = x;
                *ay = y;
                found = true;
            }
    XDestroyImage(im);
    return found;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s DIR velmora|floor PROGRAM\n", argv[0]);
        return 1;
    }
    const bool velmora = std::strcmp(argv[2], "velmora") == 0;
    signal(SIGPIPE, SIG_IGN);
    end_after(60);
    Display* d = XOpenDisplay(nullptr);
    if (!d) fail("no display");
    unsetenv("DISPLAY"); // the program reaches only the Wayland display
    const Window out = find_output(d);
    int ox = 0, oy = 0, ax = 0, ay = 0;
    // The window of the program before may still be on the output for a frame: the area found
    // must be this program's.
    for (int tries = 0; find_area(d, out, &ax, &ay); sleep_ms(20))
        if (++tries > 250) fail("the window before is still shown");
    char* const args[] = {argv[3], nullptr};
    if (start_piped(argv[1], args, &child_in, &child_out) < 0) fail("cannot start the program");
    await_output(velmora ? "Qual operacao deseha realizar (I,C,R,F): " : "ready\n", 0);
    Window ignored;
    XTranslateCoordinates(d, out, DefaultRootWindow(d), 0, 0, &ox, &oy, &ignored);
    int tries = 0;
    while (!find_area(d, out, &ax, &ay))
        if (++tries > 250)
            fail("no window shown");
        else
            sleep_ms(20);
    if (velmora) {
        const std::size_t from = seen.size();
        say("I\nL\n");
        await_output("Use o mouse para selecionar os pontos...\n", from);
    }
    // weston takes the pointer's place anew when it enters the output: from outside, then in.
    XTestFakeMotionEvent(d, -1, ox + 1000, oy + 700, CurrentTime);
    XSync(d, False);
    XTestFakeMotionEvent(d, -1, ox + ax + 100, oy + ay + 120, CurrentTime);
    XSync(d, False);
    sleep_ms(50); // the pick has begun waiting, the pointer is over the window
    const std::size_t from = seen.size();
    const double t0 = now_ms();
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XFlush(d);
    const double echo_ms =
        await_output(velmora ? "Selecionando ponto1:  X= 100 Y= 120\n" : "press 100 120\n", from) -
        t0;
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    if (velmora) {
        XTestFakeMotionEvent(d, -1, ox + ax + 300, oy + ay + 250, CurrentTime); // no double click
        XSync(d, False);
        sleep_ms(20);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XSync(d, False);
        await_output("Qual operacao deseha realizar (I,C,R,F): ", from);
        say("F\nS\n\n");
    }
    close(child_in);
    char buf[4096];
    while (read(child_out, buf, sizeof buf) > 0) {
    }
    int status = 0;
    waitpid(probe_child, &status, 0);
    std::printf("%.4f\n", echo_ms);
    return 0;
}
