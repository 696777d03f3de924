// The session the README's picture and example are made of: the real velmora under an Xvfb and
// an openbox of its own, three shapes picked with real XTest clicks, one removed, the picture
// saved with Ctrl+S and the picture menu opened; then the window, frame and all, as a PNG, and
// the console as a terminal would have shown it. Built and run by docs/make-screenshot.sh.
// Usage: screenshot_session VELMORA_BIN EDITOR_CFG OUT_PNG
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/console_texts.h"
#include "tests/support/shot.h"
#include "tests/support/test_support.h"
#include "tests/support/thread_sleeps.h"
#include "tests/support/xserver.h"

namespace {

constexpr int STEP_MS = 10000; // one console step, one pick, the window manager's start

long now_ms() {
    using namespace std::chrono;
    return long(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::vector<Window> client_list(Display* d) {
    std::vector<Window> clients;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_CLIENT_LIST", False), 0,
                           1024, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 32)
        for (unsigned long i = 0; i < count; ++i)
            clients.push_back(Window(reinterpret_cast<long*>(data)[i]));
    if (data) XFree(data);
    return clients;
}

// openbox takes its time after it has announced itself, and drops the windows mapped before it
// is ready: it is ready once a probe window of our own, mapped anew each half second, is managed.
void await_window_manager(XServer& x) {
    Display* d = x.display();
    Window probe = XCreateSimpleWindow(d, x.root(), 0, 0, 10, 10, 0, 0, 0);
    bool managed = false;
    for (long end = now_ms() + STEP_MS; !managed && now_ms() < end;) {
        XUnmapWindow(d, probe);
        XMapWindow(d, probe);
        XSync(d, False);
        for (long next = now_ms() + 500; !managed && now_ms() < next; sleep_ms(20))
            for (Window c : client_list(d))
                managed = managed || c == probe;
    }
    XDestroyWindow(d, probe);
    XSync(d, False);
    if (!managed) throw std::runtime_error("openbox manages no window");
}

// The client window titled so among the managed ones; its frame is its top-level ancestor.
Window await_client(XServer& x, const std::string& title) {
    for (long end = now_ms() + STEP_MS; now_ms() < end; sleep_ms(20))
        for (Window c : client_list(x.display()))
            if (x.title(c) == title && x.wait_viewable(c, true, 0)) return c;
    throw std::runtime_error("no window titled \"" + title + "\"");
}

Window frame_of(Display* d, Window w) {
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(d, w, &root, &parent, &children, &count)) return w;
        if (children) XFree(children);
        if (parent == root || parent == 0) return w;
        w = parent;
    }
}

// Until the window shows the pixel in that colour: it paints after the drawing call returns, and
// the menu after the press that opens it.
void await_pixel(XServer& x, const Rect& area, int px, int py, std::uint32_t rgb) {
    for (long end = now_ms() + STEP_MS; now_ms() < end; sleep_ms(20))
        if (x.pixel(area.x + px, area.y + py) == rgb) return;
    char what[80];
    std::snprintf(what, sizeof what, "the window never shows 0x%06X at (%d, %d)", unsigned(rgb), px,
                  py);
    throw std::runtime_error(what);
}

// The editor at its console, and what a terminal would show of it: its standard output and
// error as they came, with what was typed echoed after the prompt that asked for it.
struct Session {
    Child& app;
    XServer& x;
    Rect area;
    std::string transcript;
    std::size_t out_seen = 0, err_seen = 0;

    void take() {
        const std::string out = app.out(), err = app.err();
        transcript += out.substr(out_seen) + err.substr(err_seen);
        out_seen = out.size();
        err_seen = err.size();
    }
    void expect_out(const std::string& text, std::size_t from) {
        if (!app.wait_output(text, STEP_MS, from))
            throw std::runtime_error("no \"" + text + "\" on the console");
        take();
    }
    void say(const std::string& input, const std::string& until) {
        take();
        transcript += input;
        const std::size_t from = app.out().size();
        app.write(input);
        expect_out(until, from);
    }
    // A pick forgets the presses made before it waits: the click comes once its thread sleeps.
    void pick(int px, int py, const std::string& until) {
        if (!await_asleep(app.pid(), app.pid()))
            throw std::runtime_error("the editor never went to wait for its pick");
        const std::size_t from = app.out().size();
        x.click(area.x + px, area.y + py);
        expect_out(until, from);
    }
    void insert(char type, int x1, int y1, int x2, int y2, int colour) {
        say("i\n", TYPE_PROMPT);
        say(std::string(1, char(type + 'a' - 'A')) + "\n", HINT);
        pick(x1, y1, echo(1, x1, y1));
        pick(x2, y2, echo(2, x2, y2) + inserted(type, x1, y1, x2, y2, colour) + PROMPT);
    }
    void colour(int n) {
        say("c\n", COLOUR_PROMPT);
        say(std::to_string(n) + "\n", colour_chosen(n) + PROMPT);
    }
};

// Keys held down in this order, then let go in the reverse order, as a user types a chord.
void chord(Display* d, std::initializer_list<KeySym> keys) {
    for (KeySym k : keys)
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, k), True, 20);
    for (auto k = keys.end(); k != keys.begin();)
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, *--k), False, CurrentTime);
    XSync(d, False);
}

int run(const std::string& velmora, const std::string& config, const std::string& png) {
    XServer x(1024, 768);
    TempDir home, work;
    const char* path = std::getenv("PATH");
    Child wm("openbox", home.path,
             {x.env(), "HOME=" + home.path, std::string("PATH=") + (path ? path : "/usr/bin:/bin"),
              "DBUS_SESSION_BUS_ADDRESS", "NO_AT_BRIDGE=1"},
             {"--sm-disable"});
    await_window_manager(x);

    write_file(work.file("editor-cfg.txt"), read_file(config));
    std::vector<std::string> env = bare_env();
    env.push_back(x.env());
    Child app(velmora, work.path, env);
    if (!app.wait_output(PROMPT, STEP_MS))
        throw std::runtime_error("no command prompt: " + app.out() + app.err());
    const Window win = await_client(x, WINDOW_TITLE);
    Session s{app, x, x.client_area(win), "", 0, 0};
    s.take();

    s.colour(14);
    s.insert('R', 80, 60, 360, 260, 14);
    s.colour(11);
    s.insert('C', 220, 160, 220, 260, 11);
    s.colour(12);
    s.insert('L', 40, 420, 600, 40, 12);

    // The removal waits for its pick; meanwhile Ctrl+S in the window keeps the picture.
    s.say("r\n", HINT);
    x.focus(win);
    const std::size_t err_from = app.err().size();
    chord(x.display(), {XK_Control_L, XK_s});
    if (!app.wait_error("\n", STEP_MS, err_from)) throw std::runtime_error("Ctrl+S said nothing");
    s.take();
    s.pick(40, 420, echo(1, 40, 420) + "Removido: L 40,420,600,40,12\n" + PROMPT);

    await_pixel(x, s.area, 600, 40, rgb_of(12)); // the line's end, the last thing drawn
    // The picture menu, opened by the right button in an empty part of the picture, its corner at
    // the pointer: drawn once its border shows there (the whole menu is put at once), gone once
    // the picture's black is back.
    constexpr std::uint32_t MENU_BORDER = 0x7A7A7A; // kit/menu.cpp's colour
    x.click(s.area.x + 420, s.area.y + 300, 3);
    await_pixel(x, s.area, 420, 300, MENU_BORDER);
    const Rect frame = x.client_area(frame_of(x.display(), win));
    if (!save_png(png, x.grab(frame))) throw std::runtime_error("cannot write " + png);
    x.key("Escape");
    await_pixel(x, s.area, 420, 300, rgb_of(0));

    s.say("f\n", CONFIRM);
    s.say("s\n", PAUSE_PROMPT);
    app.write("\n"); // the key that ends the pause, which a terminal does not echo
    const int status = app.wait_exit(STEP_MS);
    s.take();
    std::printf("%s", s.transcript.c_str());
    std::printf("-- exit status %d; desenho.txt:\n%s", status,
                read_file(work.file("desenho.txt")).c_str());
    std::printf("-- %s: the window at %dx%d+%d+%d\n", png.c_str(), frame.width, frame.height,
                frame.x, frame.y);
    return status == 1 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s VELMORA_BIN EDITOR_CFG OUT_PNG\n", argv[0]);
        return 2;
    }
    try {
        return run(argv[1], argv[2], argv[3]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "screenshot_session: %s\n", e.what());
        return 1;
    }
}
