// Window managers, a panel, EWMH requests and a nested weston for the real-window tests.
#include "tests/support/desktop.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <pwd.h>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "kit/x11/x11_property.h"

namespace {

long now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

Atom atom(XServer& x, const char* name) {
    return XInternAtom(x.display(), name, False);
}

void set_longs(XServer& x, Window w, const char* name, Atom type, const std::vector<long>& v) {
    XChangeProperty(x.display(), w, atom(x, name), type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(v.data()), int(v.size()));
}

// A client message to the root, the way EWMH has programs ask the window manager.
void ask(XServer& x, Window w, const char* message, std::initializer_list<long> data) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = atom(x, message);
    e.xclient.format = 32;
    int i = 0;
    for (long d : data)
        e.xclient.data.l[i++] = d;
    XSendEvent(x.display(), x.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(x.display());
}

bool wm_announced(XServer& x) {
    std::vector<long> check =
        x11_longs(x.display(), x.root(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.empty()) return false;
    std::vector<long> self =
        x11_longs(x.display(), Window(check[0]), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    return !self.empty() && self[0] == check[0];
}

} // namespace

bool wait_x(Display* dpy, const std::function<bool()>& holds, int timeout_ms,
            const std::function<void(const XEvent&)>& seen) {
    const long end = now_ms() + timeout_ms;
    for (;;) {
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (seen) seen(e);
        }
        if (holds()) return true;
        const long left = end - now_ms();
        if (left <= 0) return false;
        // holds() may make round trips, which queue the events that came meanwhile inside Xlib:
        // the connection shows nothing new for those.
        if (XEventsQueued(dpy, QueuedAlready) > 0) continue;
        pollfd p{ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, int(left));
    }
}

namespace {

bool managed(XServer& x, Window w) {
    for (long c : x11_longs(x.display(), x.root(), "_NET_CLIENT_LIST", XA_WINDOW))
        if (Window(c) == w) return true;
    return false;
}

// A window manager announces itself before its start-up is over, and some (openbox) drop the
// windows mapped in between: it is ready once it manages a window of the test's own, mapped
// anew each half second until it does.
bool manages_windows(XServer& x) {
    Window probe = XCreateSimpleWindow(x.display(), x.root(), 0, 0, 10, 10, 0, 0, 0);
    bool ready = false;
    for (int tries = 0; tries < 20 && !ready; ++tries) {
        XUnmapWindow(x.display(), probe);
        XMapWindow(x.display(), probe);
        XFlush(x.display());
        ready = wait_x(
            x.display(), [&] { return managed(x, probe); }, 500);
    }
    XDestroyWindow(x.display(), probe);
    XSync(x.display(), False);
    return ready;
}

} // namespace

namespace {

// How a window manager is started here: most by name, a few need more.
struct Start {
    std::string exe;
    std::vector<std::string> args;
    bool bus = false; // a session bus of its own first
};

// i3 reads no default bar or key bindings from this config: the bindings are i3's stock ones
// (Alt as the modifier), the dock is the test's panel, and nothing floats but what i3 floats
// on its own.
std::string i3_config(bool focus_follows_mouse) {
    return std::string("# i3 config file (v4)\n"
                       "font pango:monospace 8\n"
                       "focus_follows_mouse ") +
           (focus_follows_mouse ? "yes" : "no") +
           "\n"
           "bindsym Mod1+f fullscreen toggle\n"
           "bindsym Mod1+Shift+space floating toggle\n";
}

// fluxbox's own first configuration, as it copies it into a new home, with one change: its
// auto-raise, which raises a window that gained the focus a quarter of a second later, is off.
// That raise comes at no moment a test can await (a window already on top is not restacked),
// and it covers a window opened meanwhile over the focused one. fluxbox still raises at once a
// window it activates and one clicked.
std::string fluxbox_init() {
    return read_file("/etc/X11/fluxbox/init") + "\nsession.screen0.autoRaise: false\n";
}

Start start_of(const std::string& name, const TempDir& home) {
    // mutter starts as a Wayland compositor unless told otherwise ("Unsupported session type").
    if (name == "mutter") return {name, {"--x11", "--replace", "--sm-disable"}};
    // xfwm4 keeps its settings in xfconf, reached over a session bus, and ends without one.
    if (name == "xfwm4") return {name, {"--compositor=off", "--sm-client-disable"}, true};
    if (name == "i3" || name == "i3-follows-mouse") {
        write_file(home.file("i3.conf"), i3_config(name != "i3"));
        return {"i3", {"-c", home.file("i3.conf")}};
    }
    // kwin_x11 binds its shortcuts (alt+F4, Alt+Tab) through kglobalaccel, which its session
    // bus starts on demand: without a bus its keys do nothing.
    if (name == "kwin_x11") return {name, {"--replace"}, true};
    if (name == "fluxbox") {
        std::filesystem::create_directories(home.file(".fluxbox"));
        write_file(home.file(".fluxbox/init"), fluxbox_init());
    }
    return {name, {}};
}

} // namespace

WindowManager::WindowManager(XServer& x, const std::string& name) {
    // fluxbox's wallpaper helper finds no program to set one here and says so in a window of
    // its own, which takes the focus: a helper that does nothing comes first on the path.
    std::filesystem::create_directories(home_.file("bin"));
    write_file(home_.file("bin/fbsetbg"), "#!/bin/sh\nexit 0\n");
    chmod(home_.file("bin/fbsetbg").c_str(), 0755);
    const char* path = std::getenv("PATH");
    XSelectInput(x.display(), x.root(), PropertyChangeMask);
    const Start how = start_of(name, home_);
    // Without a bus of its own none at all: not the host's session bus either.
    const std::string bus =
        how.bus ? "DBUS_SESSION_BUS_ADDRESS=" + start_bus(x) : "DBUS_SESSION_BUS_ADDRESS";
    process_ = std::make_unique<Child>(how.exe, home_.path,
                                       std::vector<std::string>{x.env(), "HOME=" + home_.path,
                                                                "PATH=" + home_.file("bin") + ":" +
                                                                    (path ? path : "/usr/bin:/bin"),
                                                                "NO_AT_BRIDGE=1",
                                                                "GSETTINGS_BACKEND=memory", bus},
                                       how.args);
    auto running = [&] { return process_->wait_exit(0) == -1; };
    if (!wait_x(
            x.display(), [&] { return wm_announced(x) || !running(); }, 10000) ||
        !running())
        throw std::runtime_error(name + " did not come up: " + process_->out() + process_->err());
    if (!manages_windows(x))
        throw std::runtime_error(name + " manages no window: " + process_->out() + process_->err());
}

// A session bus of the window manager's own, in a process group of its own: the services it
// starts for its clients (xfconfd for xfwm4) stay in that group but are not its children (they
// come through a double fork). It goes with the window manager, and so does whatever of its
// group outlived it; when the test itself dies, the bus is told as every Child is, and its
// services end once their bus is gone. The services are X clients too (kwin's kglobalaccel
// aborts without a display): they get the server's.
std::string WindowManager::start_bus(XServer& x) {
    adopt_orphans(); // what the bus starts is then this process's to reap
    bus_ = std::make_unique<Child>(
        "setsid", home_.path,
        std::vector<std::string>{x.env(), "HOME=" + home_.path, "DBUS_SESSION_BUS_ADDRESS"},
        std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile",
                                 "--print-address=1"});
    if (!bus_->wait_output("\n", 10000))
        throw std::runtime_error("no session bus for the window manager: " + bus_->err());
    const std::string out = bus_->out();
    return out.substr(0, out.find('\n'));
}

WindowManager::~WindowManager() {
    process_->terminate(2000);
    if (!bus_) return;
    const pid_t group = bus_->pid(); // setsid made it its group's leader
    bus_->terminate(2000);
    end_group(group, 2000);
}

namespace ewmh {

Rect frame_extents(XServer& x, Window w) {
    std::vector<long> e = x11_longs(x.display(), w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    if (e.size() < 4) return {};
    return {int(e[0]), int(e[2]), int(e[1]), int(e[3])};
}

Rect work_area(XServer& x) {
    std::vector<long> area = x11_longs(x.display(), x.root(), "_NET_WORKAREA", XA_CARDINAL);
    std::vector<long> desktop =
        x11_longs(x.display(), x.root(), "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    std::size_t at = desktop.empty() ? 0 : std::size_t(desktop[0]) * 4;
    if (at + 4 > area.size()) at = 0;
    if (area.size() < 4) return {};
    return {int(area[at]), int(area[at + 1]), int(area[at + 2]), int(area[at + 3])};
}

bool has_state(XServer& x, Window w, const char* state) {
    for (long a : x11_longs(x.display(), w, "_NET_WM_STATE", XA_ATOM))
        if (Atom(a) == atom(x, state)) return true;
    return false;
}

bool size_state(XServer& x, Window w) {
    return has_state(x, w, "_NET_WM_STATE_MAXIMIZED_VERT") ||
           has_state(x, w, "_NET_WM_STATE_MAXIMIZED_HORZ") ||
           has_state(x, w, "_NET_WM_STATE_FULLSCREEN");
}

void add_state(XServer& x, Window w, const char* state, const char* second) {
    ask(x, w, "_NET_WM_STATE", {1, long(atom(x, state)), second ? long(atom(x, second)) : 0L, 2});
}

void remove_state(XServer& x, Window w, const char* state) {
    ask(x, w, "_NET_WM_STATE", {0, long(atom(x, state)), 0, 2});
}

void move(XServer& x, Window w, int left, int top) {
    constexpr long X_AND_Y = 3 << 8, FROM_PAGER = 2 << 12, NORTH_WEST = 1;
    ask(x, w, "_NET_MOVERESIZE_WINDOW", {NORTH_WEST | X_AND_Y | FROM_PAGER, left, top, 0, 0});
}

void iconify(XServer& x, Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = atom(x, "WM_CHANGE_STATE");
    e.xclient.format = 32;
    e.xclient.data.l[0] = IconicState;
    XSendEvent(x.display(), x.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(x.display());
}

bool iconic(XServer& x, Window w) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(x.display(), w, &a) || a.map_state != IsViewable) return true;
    std::vector<long> state = x11_longs(x.display(), w, "WM_STATE", atom(x, "WM_STATE"));
    return !state.empty() && state[0] == IconicState;
}

void activate(XServer& x, Window w, long source, Time time) {
    ask(x, w, "_NET_ACTIVE_WINDOW", {source, long(time), 0});
}

Window active(XServer& x) {
    std::vector<long> a = x11_longs(x.display(), x.root(), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return a.empty() ? 0 : Window(a[0]);
}

std::vector<Window> clients(XServer& x) {
    std::vector<Window> list;
    for (long w : x11_longs(x.display(), x.root(), "_NET_CLIENT_LIST", XA_WINDOW))
        list.push_back(Window(w));
    return list;
}

Window find_client(XServer& x, const std::string& title, int timeout_ms) {
    Window found = 0;
    wait_x(
        x.display(),
        [&] {
            for (long w : x11_longs(x.display(), x.root(), "_NET_CLIENT_LIST", XA_WINDOW))
                if (x.title(Window(w)) == title) found = Window(w);
            return found != 0;
        },
        timeout_ms);
    return found;
}

bool sync(XServer& x, Window own, const std::function<void(const XEvent&)>& seen,
          const char* state) {
    const bool before = has_state(x, own, state);
    for (bool now : {!before, before}) { // toggled there and back: no lasting change
        ask(x, own, "_NET_WM_STATE", {2, long(atom(x, state)), 0, 2});
        if (!wait_x(
                x.display(), [&] { return has_state(x, own, state) == now; }, 5000, seen))
            return false;
    }
    return true;
}

} // namespace ewmh

void chord(XServer& x, const char* held, const char* key) {
    Display* d = x.display();
    const KeyCode h = XKeysymToKeycode(d, XStringToKeysym(held));
    const KeyCode k = XKeysymToKeycode(d, XStringToKeysym(key));
    XTestFakeKeyEvent(d, h, True, CurrentTime);
    XTestFakeKeyEvent(d, k, True, CurrentTime);
    XTestFakeKeyEvent(d, k, False, CurrentTime);
    XTestFakeKeyEvent(d, h, False, CurrentTime);
    XSync(d, False);
}

Window normal_window(XServer& x, const Rect& r, const char* title, bool fixed_size) {
    XSetWindowAttributes a{};
    a.background_pixel = NORMAL_WINDOW_RGB;
    a.event_mask = PropertyChangeMask | StructureNotifyMask | KeyPressMask | FocusChangeMask;
    Window w =
        XCreateWindow(x.display(), x.root(), r.x, r.y, unsigned(r.width), unsigned(r.height), 0,
                      CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &a);
    XStoreName(x.display(), w, title);
    XSizeHints place{}; // the user's place: window managers that place windows keep it
    place.flags = USPosition;
    place.x = r.x;
    place.y = r.y;
    if (fixed_size) {
        place.flags |= PMinSize | PMaxSize;
        place.min_width = place.max_width = r.width;
        place.min_height = place.max_height = r.height;
    }
    XSetWMNormalHints(x.display(), w, &place);
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints(x.display(), w, &hints);
    XMapRaised(x.display(), w);
    XFlush(x.display());
    // Framed windows become viewable when their frame is mapped, which tells this client nothing.
    return x.wait_viewable(w, true, 5000) ? w : 0;
}

Window shown_popup_menu(Display* d) {
    const Atom menu = XInternAtom(d, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False);
    Window root_back = 0, parent = 0, *children = nullptr, found = 0;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root_back, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable ||
            !a.override_redirect)
            continue;
        const std::vector<long> type = x11_longs(d, children[i], "_NET_WM_WINDOW_TYPE", XA_ATOM);
        if (type.size() == 1 && Atom(type[0]) == menu) found = children[i];
    }
    if (children) XFree(children);
    return found;
}

Window top_panel(XServer& x, int height) {
    const int width = DisplayWidth(x.display(), DefaultScreen(x.display()));
    XSetWindowAttributes a{};
    a.background_pixel = 0x202020;
    Window w = XCreateWindow(x.display(), x.root(), 0, 0, unsigned(width), unsigned(height), 0,
                             CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &a);
    XStoreName(x.display(), w, "panel");
    XSizeHints place{}; // a panel states its place, as tint2 does: fluxbox would place it
    place.flags = USPosition | PPosition; // below its own strut otherwise
    XSetWMNormalHints(x.display(), w, &place);
    set_longs(x, w, "_NET_WM_WINDOW_TYPE", XA_ATOM, {long(atom(x, "_NET_WM_WINDOW_TYPE_DOCK"))});
    set_longs(x, w, "_NET_WM_STRUT", XA_CARDINAL, {0, 0, height, 0});
    set_longs(x, w, "_NET_WM_STRUT_PARTIAL", XA_CARDINAL,
              {0, 0, height, 0, 0, 0, 0, 0, 0, width - 1, 0, 0});
    XMapWindow(x.display(), w);
    XFlush(x.display());
    return wait_x(
               x.display(), [&] { return ewmh::work_area(x).y == height; }, 5000)
               ? w
               : 0;
}

NestedWeston::NestedWeston(XServer& x, int width, int height, int scale) {
    chmod(runtime_.path.c_str(), 0700); // weston wants its runtime directory private
    const std::string config = runtime_.file("weston.ini");
    write_file(config, "[core]\nidle-time=0\n\n"
                       "[shell]\npanel-position=none\nlocking=false\nanimation=none\n"
                       "startup-animation=none\nbackground-color=0xff336699\n");
    process_ = std::make_unique<Child>(
        "weston", runtime_.path,
        std::vector<std::string>{x.env(), "XDG_RUNTIME_DIR=" + runtime_.path, "WAYLAND_DISPLAY",
                                 "WAYLAND_SOCKET"},
        std::vector<std::string>{"--backend=x11-backend.so", "--use-pixman", "--socket=" + socket_,
                                 "--width=" + std::to_string(width),
                                 "--height=" + std::to_string(height),
                                 "--scale=" + std::to_string(scale), "--config=" + config});
    output_ = x.find_window("Weston Compositor - screen0", 10000);
    if (!output_) throw std::runtime_error("weston did not come up: " + process_->err());
    // The shell paints the background once it runs: the desktop is ready then.
    const Rect area = x.client_area(output_);
    for (long end = now_ms() + 10000;
         x.pixel(area.x + area.width / 2, area.y + area.height / 2) != BACKGROUND;
         std::this_thread::sleep_for(std::chrono::milliseconds(20)))
        if (now_ms() > end) throw std::runtime_error("weston's shell did not paint its background");
}

void NestedWeston::kill() {
    ::kill(process_->pid(), SIGKILL);
    process_->wait_exit(10000);
}

namespace {

// The one viewable top-level window of that size; 0 on time-out.
Window window_of_size(XServer& x, int width, int height, int timeout_ms) {
    for (long end = now_ms() + timeout_ms; now_ms() < end;
         std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
        Window root = 0, parent = 0, *kids = nullptr;
        unsigned n = 0;
        XQueryTree(x.display(), x.root(), &root, &parent, &kids, &n);
        Window found = 0;
        for (unsigned i = 0; i < n && !found; ++i) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(x.display(), kids[i], &a) && a.map_state == IsViewable &&
                a.width == width && a.height == height)
                found = kids[i];
        }
        if (kids) XFree(kids);
        if (found) return found;
    }
    return 0;
}

} // namespace

namespace {

std::string user_name() {
    const passwd* p = getpwuid(geteuid());
    return p ? p->pw_name : std::to_string(geteuid());
}

} // namespace

NestedSway::NestedSway(XServer& x, int width, int height, bool xwayland) {
    const std::string config = runtime_.file("sway.conf");
    // XWayland lets in only the user it runs as: sway's own command there lets this process's
    // in, then names the display, in one step, once it is ready.
    const std::string display_file = runtime_.file("x-display");
    const std::string x_setup = "xwayland enable\nexec sh -c 'xhost +si:localuser:" + user_name() +
                                " >/dev/null && echo \"$DISPLAY\" > " + display_file +
                                ".new && mv " + display_file + ".new " + display_file + "'\n";
    write_file(config, "output * bg #336699 solid_color mode " + std::to_string(width) + "x" +
                           std::to_string(height) + "\ndefault_border none\n" +
                           "default_floating_border none\n" + (xwayland ? x_setup : ""));
    // sway will not run as root: as root, it runs as nobody, in a runtime directory of nobody's.
    std::vector<std::string> args = {"-c", config};
    std::string program = "sway";
    if (geteuid() == 0) {
        if (chown(runtime_.path.c_str(), 65534, 65534) != 0 ||
            chown(config.c_str(), 65534, 65534) != 0)
            throw std::runtime_error("sway cannot be given to the user nobody");
        args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", "sway"});
        program = "setpriv";
    }
    chmod(runtime_.path.c_str(), 0700);
    process_ = std::make_unique<Child>(
        program, runtime_.path,
        std::vector<std::string>{x.env(), "XDG_RUNTIME_DIR=" + runtime_.path, "WAYLAND_DISPLAY",
                                 "WAYLAND_SOCKET", "SWAYSOCK", "HOME=" + runtime_.path,
                                 "WLR_BACKENDS=x11", "WLR_RENDERER=pixman", "WLR_X11_OUTPUTS=1"},
        args);
    output_ = window_of_size(x, width, height, 10000); // wlroots gives its output no name
    if (!output_) throw std::runtime_error("sway did not come up: " + process_->err());
    // It paints the background once it runs; its socket is there by then.
    const Rect area = x.client_area(output_);
    for (long end = now_ms() + 10000;
         x.pixel(area.x + area.width / 2, area.y + area.height / 2) != BACKGROUND;
         std::this_thread::sleep_for(std::chrono::milliseconds(20)))
        if (now_ms() > end) throw std::runtime_error("sway did not paint its background");
    for (const auto& e : std::filesystem::directory_iterator(runtime_.path)) {
        const std::string name = e.path().filename();
        if (name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos)
            socket_ = name;
    }
    if (socket_.empty()) throw std::runtime_error("sway made no socket: " + process_->err());
    if (!xwayland) return;
    for (long end = now_ms() + 10000; x_display_.empty();
         std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
        if (now_ms() > end) throw std::runtime_error("sway's XWayland did not come up");
        std::string named = read_file(display_file);
        while (!named.empty() && (named.back() == '\n' || named.back() == ' '))
            named.pop_back();
        x_display_ = named;
    }
}

bool NestedSway::close_focused() {
    for (const auto& e : std::filesystem::directory_iterator(runtime_.path)) {
        const std::string name = e.path().filename();
        if (name.rfind("sway-ipc.", 0) != 0) continue;
        Child message("swaymsg", runtime_.path, {}, {"-s", e.path().string(), "kill"});
        return message.wait_exit(5000) == 0;
    }
    return false;
}
