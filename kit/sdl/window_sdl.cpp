// The window on SDL2, served by a thread of the kit's own: it opens the window, hands SDL's
// events to their translation, paints the picture (through the native framebuffer on X11, no
// GL), and repaints when the main thread has drawn.
#include "kit/sdl/window_sdl.h"

#include <SDL.h>

#include <atomic>
#include <cstring>

#include "kit/backend.h"
#include "kit/desktop_scale.h"
#include "kit/opening.h"
#include "kit/picture.h"
#include "kit/sdl/window_sdl_driver.h"
#include "kit/sdl/window_sdl_events.h"
#include "kit/sdl/window_sdl_module.h"
#include "kit/sdl/window_sdl_place.h"
#include "kit/sdl/window_sdl_present.h"
#include "kit/sdl/window_sdl_wait.h"
#include "kit/sdl/window_sdl_x11.h"
#include "kit/sdl/x11_events.h"
#include "kit/x11/x11_lost_display.h"

namespace {

std::atomic<Uint32> repaint_event{0}; // 0 until the window thread has registered it
std::atomic<bool> repaint_pending{false};
Served served; // window thread only, set before SDL's event filter reads it

// The zoom of a HiDPI desktop: on X11 the window is made that much bigger, and its points are
// device pixels; a Wayland compositor gives the surface its output's scale itself, the window's
// points staying the picture's pixels. The zoomed window fits the screen.
int zoom_window(SDL_Window* window, const char* driver) {
    if (std::strcmp(driver, "x11") != 0) return 1;
    SDL_Rect usable{0, 0, PICTURE_W, PICTURE_H};
    SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window), &usable);
    const int zoom = fitting_scale(desktop_scale(x11_resources(window)), usable.w, usable.h);
    if (zoom > 1) SDL_SetWindowSize(window, PICTURE_W * zoom, PICTURE_H * zoom); // still fixed
    return zoom;
}

// Wayland's output scale reaches the surface only where the window asks for it.
Uint32 window_flags(const char* driver) {
    const bool wayland_zoom = std::strcmp(driver, "wayland") == 0 && !zoom_turned_off();
    return SDL_WINDOW_HIDDEN | (wayland_zoom ? SDL_WINDOW_ALLOW_HIGHDPI : 0);
}

// A compositor learns that the size is fixed from min = max, which SDL sends on Wayland only
// when it is asked again once the toplevel exists; sway then floats the window at its size
// instead of tiling it.
void fix_wayland_size(SDL_Window* window) {
    SDL_SetWindowMinimumSize(window, PICTURE_W, PICTURE_H);
    SDL_SetWindowMaximumSize(window, PICTURE_W, PICTURE_H);
}

// Opens the window and shows it: "" once it is shown, else why not. *window is what was made,
// for the caller to clean up after a failure.
std::string open_window(int left, int top, const std::string& title, bool close_ends_process,
                        SDL_Window** window) {
    // Before the display is first opened: from then on a lost one is an early end, never
    // Xlib's exit(1). Harmless where another driver is chosen.
    watch_x11_display_loss();
    if (init_video() != 0) return SDL_GetError();
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!real_window_system(driver)) return no_window_system(driver);
    repaint_event.store(SDL_RegisterEvents(1));
    *window =
        SDL_CreateWindow(title.c_str(), left, top, PICTURE_W, PICTURE_H, window_flags(driver));
    if (!*window) return SDL_GetError();
    served =
        Served{*window, SDL_GetWindowID(*window), close_ends_process, zoom_window(*window, driver)};
    // Set before anything reads events; it discards what SDL has queued so far, the window's
    // first events, whose one effect (a whole paint) follows below anyway.
    SDL_SetEventFilter(report_mouse, &served);
    wait_setup(*window, repaint_event.load());
    SDL_StopTextInput(); // keys typed into the window go nowhere: commands come from the console
    if (std::strcmp(driver, "x11") == 0) watch_x11_display_loss(); // over any SDL set meanwhile
    x11_watch(*window);
    place_window(*window, left, top);
    if (std::strcmp(driver, "wayland") == 0) fix_wayland_size(*window);
    // A driver that makes a window but cannot put a picture in it shows nobody anything.
    if (!present_picture(*window, true))
        return std::string("The window cannot be shown: ") + SDL_GetError();
    return "";
}

[[noreturn]] void serve(const Served& w) {
    for (;;) {
        SDL_Event e;
        if (!next_event(&e)) {
            SDL_Delay(100); // the event queue failed: try again later rather than spin
        } else if (e.type == repaint_event.load()) {
            repaint_pending.store(false); // drawing from now on asks for a fresh repaint
            present_picture(w.window, false);
        } else {
            on_event(w, e);
        }
    }
}

} // namespace

void serve_window(Opening* o, int left, int top, const std::string& title,
                  bool close_ends_process) {
    SDL_Window* window = nullptr;
    const std::string why = open_window(left, top, title, close_ends_process, &window);
    if (why.empty()) {
        finish_opening(*o, true, "");
        serve(served);
    }
    if (window) {
        SDL_SetEventFilter(nullptr, nullptr);
        SDL_DestroyWindow(window);
    }
    SDL_Quit();
    finish_opening(*o, false, why);
}

void sdl_picture_changed() {
    const Uint32 kind = repaint_event.load();
    if (kind == 0 || kind == static_cast<Uint32>(-1) || repaint_pending.exchange(true)) return;
    if (wake_for_repaint()) return;
    SDL_Event e{};
    e.type = kind;
    if (SDL_PushEvent(&e) != 1)
        repaint_pending.store(false); // not queued: the next drawing asks again
}
