// The window on SDL2, served by a thread of the kit's own: it opens the window, turns SDL's mouse
// events into reports for the core, paints the picture through the native framebuffer (no GL),
// repaints on demand and on exposure, and ends the process when the window is closed.
#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "kit/backend.h"
#include "kit/mouse.h"
#include "kit/picture.h"
#include "kit/report_kinds.h"
#include "x11_lost_display.h"

#include <csignal>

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

// Copies the picture into the window surface and presents it.
void paint(SDL_Window* window) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const int w = surface->w < PICTURE_W ? surface->w : PICTURE_W;
    const int h = surface->h < PICTURE_H ? surface->h : PICTURE_H;
    const Uint32 format = surface->format->format;
    Picture& p = kit_picture();
    {
        std::lock_guard<std::mutex> g(p.lock);
        if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
            for (int y = 0; y < h; ++y)
                std::memcpy(static_cast<Uint8*>(surface->pixels) +
                                static_cast<std::ptrdiff_t>(y) * surface->pitch,
                            p.pixels[y], static_cast<std::size_t>(w) * 4);
        } else {
            SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, p.pixels, PICTURE_W * 4, format,
                              surface->pixels, surface->pitch);
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window);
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

void on_window(const Served& w, const SDL_WindowEvent& e) {
    switch (e.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        paint(w.window);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        if (w.close_ends_process) end_process();
        break;
    default:
        break;
    }
}

void on_event(const Served& w, const SDL_Event& e) {
    switch (e.type) {
    case SDL_MOUSEMOTION:
        return on_motion(w, e.motion);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return on_button(w, e.button);
    case SDL_MOUSEWHEEL:
        return on_wheel(w, e.wheel);
    case SDL_WINDOWEVENT:
        return on_window(w, e.window);
    case SDL_QUIT: // only a close can bring it: SDL's signal handlers are off
        if (w.close_ends_process) end_process();
        return;
    default:
        if (e.type == repaint_event.load()) {
            repaint_pending.store(false); // drawing from now on asks for a fresh repaint
            paint(w.window);
        }
    }
}

void serve(SDL_Window* window, bool close_ends_process) {
    const Served w{window, SDL_GetWindowID(window), close_ends_process};
    for (;;) {
        SDL_Event e;
        if (SDL_WaitEvent(&e))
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

void serve_window(Opening* o, int left, int top, const std::string& title,
                  bool close_ends_process) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0"); // native framebuffer, no GL behind it
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");       // the pointer is not followed outside
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");       // Ctrl+C in the console is no close
    // A press that brings the window to the front is a press like any other; without this SDL
    // drops a press that comes within 10 ms of the window gaining the focus.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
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
    repaint_event.store(SDL_RegisterEvents(1));
    SDL_Window* window =
        SDL_CreateWindow(title.c_str(), left, top, PICTURE_W, PICTURE_H, SDL_WINDOW_SHOWN);
    if (!window) {
        const std::string why = SDL_GetError();
        SDL_Quit();
        finish_opening(*o, false, why);
        return;
    }
    SDL_StopTextInput(); // keys typed into the window go nowhere: commands come from the console
    if (std::strcmp(driver, "x11") == 0) watch_x11_display_loss();
    place_outer_corner(window, left, top);
    paint(window);
    finish_opening(*o, true, "");
    serve(window, close_ends_process);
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
        *why = opening.why;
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
    const Uint32 kind = repaint_event.load();
    if (kind == 0 || kind == static_cast<Uint32>(-1) || repaint_pending.exchange(true)) return;
    SDL_Event e{};
    e.type = kind;
    if (SDL_PushEvent(&e) != 1)
        repaint_pending.store(false); // not queued: the next drawing asks again
}

void backend_pick_waiting() {} // the real window has nothing to tell
