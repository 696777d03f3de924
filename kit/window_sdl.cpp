// The window on SDL2, served by a thread of the kit's own: it opens the window, turns SDL's mouse
// events into reports for the core, paints the picture (through the native framebuffer on X11,
// no GL), repaints on demand and on exposure, and ends the process when the window is closed.
#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "kit/backend.h"
#include "kit/mouse.h"
#include "kit/picture.h"
#include "kit/picture_png.h"
#include "kit/report_kinds.h"
#include "kit/wayland/wayland_window.h"
#include "kit/window_sdl_present.h"
#include "kit/window_sdl_start.h"
#include "kit/window_sdl_wait.h"
#include "kit/window_x11.h"
#include "kit/x11_lost_display.h"

namespace {

// What the window thread tells initwindow once the window is shown or has failed.
struct Opening {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    bool opened = false;
    std::string why;
};

std::atomic<Uint32> repaint_event{0}; // 0 until the window thread has registered it
std::atomic<bool> repaint_pending{false};

void finish_opening(Opening& o, bool opened, const std::string& why) {
    std::lock_guard<std::mutex> g(o.lock);
    o.finished = true;
    o.opened = opened;
    o.why = why;
    o.done.notify_all();
}

// SDL falls back to drivers that draw where nobody can see or click; only these show a window.
bool real_window_system(const char* driver) {
    static const char* const real[] = {"x11", "wayland", "windows", "cocoa"};
    for (const char* name : real)
        if (driver && std::strcmp(driver, name) == 0) return true;
    return false;
}

// The window manager may frame the window: its outer corner goes to (left, top).
void place_outer_corner(SDL_Window* window, int left, int top) {
    int border_top = 0, border_left = 0, border_bottom = 0, border_right = 0;
    SDL_GetWindowBordersSize(window, &border_top, &border_left, &border_bottom, &border_right);
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    if (x != left + border_left || y != top + border_top)
        SDL_SetWindowPosition(window, left + border_left, top + border_top);
}

// SDL's buttons and the report kinds of their press and release; side buttons have none.
struct ButtonKinds {
    Uint8 button;
    int down, up;
};
constexpr ButtonKinds BUTTONS[] = {
    {SDL_BUTTON_LEFT, WM_LBUTTONDOWN, WM_LBUTTONUP},
    {SDL_BUTTON_RIGHT, WM_RBUTTONDOWN, WM_RBUTTONUP},
    {SDL_BUTTON_MIDDLE, WM_MBUTTONDOWN, WM_MBUTTONUP},
};

int button_kind(Uint8 button, bool down) {
    for (const ButtonKinds& b : BUTTONS)
        if (b.button == button) return down ? b.down : b.up;
    return 0; // dropped by the core
}

[[noreturn]] void end_process() {
    std::fflush(stdout);
    std::quick_exit(0);
}

// What the window thread serves, for the event handlers below.
struct Served {
    SDL_Window* window;
    Uint32 id;
    bool close_ends_process;
};

void on_motion(const Served& w, const SDL_MouseMotionEvent& e) {
    if (e.windowID == w.id) mouse_report(WM_MOUSEMOVE, e.x, e.y, e.timestamp);
}

void on_button(const Served& w, const SDL_MouseButtonEvent& e) {
    if (e.windowID == w.id)
        mouse_report(button_kind(e.button, e.type == SDL_MOUSEBUTTONDOWN), e.x, e.y, e.timestamp);
}

// A wheel event carries no position: the pointer's, while it is over the window.
void on_wheel(const Served& w, const SDL_MouseWheelEvent& e) {
    if (e.windowID != w.id || SDL_GetMouseFocus() != w.window) return;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    mouse_report(WM_MOUSEWHEEL, x, y, e.timestamp);
}

// Ctrl+S keeps the picture as a PNG file; no other key does anything.
void on_key(const Served& w, const SDL_KeyboardEvent& e) {
    const bool ctrl_only =
        (e.keysym.mod & KMOD_CTRL) != 0 && (e.keysym.mod & (KMOD_SHIFT | KMOD_ALT | KMOD_GUI)) == 0;
    if (e.windowID == w.id && !e.repeat && e.keysym.sym == SDLK_s && ctrl_only)
        picture_keep_as_png(kit_picture());
}

void on_window(const Served& w, const SDL_WindowEvent& e) {
    switch (e.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
        present_picture(w.window, true);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        x11_window_changed(w.window, PICTURE_W, PICTURE_H); // the size is fixed
        present_picture(w.window, true);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        if (w.close_ends_process) end_process();
        break;
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        x11_window_changed(w.window, PICTURE_W, PICTURE_H);
        break;
    default:
        break;
    }
}

// Mouse events go to the core the moment SDL makes them out of the window system's events, in
// their order, instead of waiting in SDL's queue while it finishes reading: a waiting pick
// learns of its press sooner. Runs on the thread that reads the events, the window thread.
int SDLCALL report_mouse(void* served, SDL_Event* e) {
    const Served& w = *static_cast<const Served*>(served);
    switch (e->type) {
    case SDL_MOUSEMOTION:
        on_motion(w, e->motion);
        return 0;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        on_button(w, e->button);
        return 0;
    case SDL_MOUSEWHEEL:
        on_wheel(w, e->wheel);
        return 0;
    default:
        return 1; // into the queue, for on_event
    }
}

void on_event(const Served& w, const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
        return on_key(w, e.key);
    case SDL_WINDOWEVENT:
        return on_window(w, e.window);
    case SDL_QUIT: // only a close can bring it: SDL's signal handlers are off
        if (w.close_ends_process) end_process();
        return;
    default:
        if (e.type == repaint_event.load()) {
            repaint_pending.store(false); // drawing from now on asks for a fresh repaint
            present_picture(w.window, false);
        }
    }
}

[[noreturn]] void serve(const Served& w) {
    for (;;) {
        SDL_Event e;
        if (next_event(&e))
            on_event(w, e);
        else
            SDL_Delay(100); // the event queue failed: try again later rather than spin
    }
}

// Why no real window system answered, in the window system's own words where SDL has them.
std::string no_window_system(const char* driver) {
    std::string why = "No window system is available (SDL could open only its \"";
    why += driver ? driver : "?";
    why += "\" video driver, which shows nothing on a screen)";
    SDL_VideoQuit();
    if (SDL_VideoInit("x11") != 0)
        why += std::string(": x11: ") + SDL_GetError();
    else
        SDL_VideoQuit();
    return why + ".";
}

// Where both an X display and a Wayland socket are given, X11 honours the window's place.
// When neither answers, SDL's own order of drivers is tried, whose failure tells why.
int init_video() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return SDL_Init(SDL_INIT_VIDEO);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    if (SDL_Init(SDL_INIT_VIDEO) == 0) return 0;
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    return SDL_Init(SDL_INIT_VIDEO);
}

// X11's native framebuffer is the fast path, with no GL behind it. Other drivers have none:
// there the window surface goes through a renderer.
void choose_framebuffer(const char* driver) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, std::strcmp(driver, "x11") == 0 ? "0" : "1");
}

// The outer corner at (left, top), moved out from under panels into the work area.
void open_place(SDL_Window* window, int* left, int* top) {
    int x = 0, y = 0;
    x11_work_area_corner(window, &x, &y);
    if (*left >= x && *top >= y) return;
    *left = *left > x ? *left : x;
    *top = *top > y ? *top : y;
    SDL_SetWindowPosition(window, *left, *top); // before the window is framed: its outer corner
}

void serve_window(Opening* o, int left, int top, const std::string& title,
                  bool close_ends_process) {
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0"); // the pointer is not followed outside
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // Ctrl+C in the console is no close
    // A press that brings the window to the front is a press like any other; without this SDL
    // drops a press that comes within 10 ms of the window gaining the focus.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    int started = 0;
    {
        const SparedStart spared;
        started = init_video();
    }
    if (started != 0) {
        finish_opening(*o, false, SDL_GetError());
        return;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!real_window_system(driver)) {
        const std::string why = no_window_system(driver);
        SDL_Quit();
        finish_opening(*o, false, why);
        return;
    }
    choose_framebuffer(driver);
    repaint_event.store(SDL_RegisterEvents(1));
    SDL_Window* window =
        SDL_CreateWindow(title.c_str(), left, top, PICTURE_W, PICTURE_H, SDL_WINDOW_HIDDEN);
    if (!window) {
        const std::string why = SDL_GetError();
        SDL_Quit();
        finish_opening(*o, false, why);
        return;
    }
    static const Served served{window, SDL_GetWindowID(window), close_ends_process};
    // Set before anything reads events; it discards what SDL has queued so far, the window's
    // first events, whose one effect (a whole paint) follows below anyway.
    SDL_SetEventFilter(report_mouse, const_cast<Served*>(&served));
    wait_setup(window, repaint_event.load());
    SDL_StopTextInput(); // keys typed into the window go nowhere: commands come from the console
    if (std::strcmp(driver, "x11") == 0) watch_x11_display_loss();
    open_place(window, &left, &top);
    x11_show_without_focus(window);
    place_outer_corner(window, left, top);
    // A driver that makes a window but cannot put a picture in it shows nobody anything.
    if (!present_picture(window, true)) {
        const std::string why = std::string("The window cannot be shown: ") + SDL_GetError();
        SDL_SetEventFilter(nullptr, nullptr);
        SDL_DestroyWindow(window);
        SDL_Quit();
        finish_opening(*o, false, why);
        return;
    }
    finish_opening(*o, true, "");
    serve(served);
}

// Memory that runs out while the window opens makes a failed opening, not an ended process.
void window_thread(Opening* o, int left, int top, std::string title, bool close_ends_process) {
    try {
        serve_window(o, left, top, title, close_ends_process);
    } catch (const std::bad_alloc&) {
        bool opened = false;
        {
            std::lock_guard<std::mutex> g(o->lock);
            opened = o->finished;
        }
        if (opened) throw; // a window already served cannot fail over to -1
        finish_opening(*o, false, "Out of memory while the window opened.");
    }
}

// A box can be shown only where SDL reaches a real window system. Asked only when no window is
// served (an "Error" box never comes while one is), so the video subsystem is free to try.
bool window_system_reachable() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const bool real = real_window_system(SDL_GetCurrentVideoDriver());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return real;
}

// The window thread and the threads SDL starts from it take no signals: they all go to the main
// thread, whose handlers may then rely on what it has blocked.
std::thread start_window_thread(Opening* o, int left, int top, const char* title,
                                bool close_ends_process) {
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    try {
        std::thread t(window_thread, o, left, top, std::string(title), close_ends_process);
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        return t;
    } catch (...) {
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        throw;
    }
}

} // namespace

bool backend_open(int left, int top, const char* title, bool close_ends_process, std::string* why) {
    // With no X display, the kit's own Wayland window serves the session; SDL serves X11, and
    // Wayland as well where the native window cannot start.
    std::string native_why;
    if (wayland_only_session() && wayland_open(title, close_ends_process, &native_why)) return true;
    if (!native_why.empty()) native_why += " ";
    // Without the resources for a thread or its state, the window fails like any other.
    std::thread t;
    Opening* o = nullptr;
    try {
        static Opening& opening = *new Opening; // outlives exit's destructors, like the thread
        o = &opening;
        t = start_window_thread(o, left, top, title, close_ends_process);
    } catch (const std::exception& e) {
        *why = std::string("The window could not be opened: ") + e.what() + ".";
        return false;
    }
    Opening& opening = *o;
    std::unique_lock<std::mutex> g(opening.lock);
    opening.done.wait(g, [&] { return opening.finished; });
    if (!opening.opened) {
        *why = native_why + opening.why;
        g.unlock();
        t.join();
        opening.finished = false;
        return false;
    }
    t.detach(); // serves the window until the process ends
    return true;
}

void backend_error_box(const char* title, const char* text) {
    std::fflush(stdout); // what the console said so far comes before the box or its text
    // SDL may hand the box to a helper program that fails where no window system answers and
    // still report success: the box is tried only where a window system is reachable.
    if (!window_system_reachable() ||
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr) != 0)
        std::fprintf(stderr, "%s: %s\n", title, text);
}

void backend_picture_changed() {
    if (wayland_serving()) return wayland_picture_changed();
    const Uint32 kind = repaint_event.load();
    if (kind == 0 || kind == static_cast<Uint32>(-1) || repaint_pending.exchange(true)) return;
    if (wake_for_repaint()) return;
    SDL_Event e{};
    e.type = kind;
    if (SDL_PushEvent(&e) != 1)
        repaint_pending.store(false); // not queued: the next drawing asks again
}

void backend_pick_waiting() {} // the real window has nothing to tell
