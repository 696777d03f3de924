// The window thread on SDL2: it opens the window, hands SDL's events to their translation,
// paints the picture into the window's surface, and repaints when the main thread has drawn.
#include "kit/sdl/window_sdl.h"

#include <cstring>

#include "kit/modules.h"
#include "kit/picture.h"
#include "kit/sdl/window_sdl_driver.h"
#include "kit/sdl/window_sdl_events.h"
#include "kit/sdl/window_sdl_present.h"

namespace {

// Wayland's output scale reaches the surface only where the window asks for it; VELMORA_SCALE=1
// turns the zoom off.
Uint32 window_flags(const SdlWindow& w, const char* driver) {
    const bool zoom = std::strcmp(driver, "wayland") == 0 && w.core->own_scale() != 1;
    return SDL_WINDOW_HIDDEN | (zoom ? SDL_WINDOW_ALLOW_HIGHDPI : 0);
}

// Shows the hidden window; once shown, the window manager may have framed it: the frame's corner
// goes to the place (a driver that places no windows leaves it where it is).
void show_at(SDL_Window* window, int left, int top) {
    SDL_ShowWindow(window);
    int border_top = 0, border_left = 0, border_bottom = 0, border_right = 0;
    SDL_GetWindowBordersSize(window, &border_top, &border_left, &border_bottom, &border_right);
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    if (x != left + border_left || y != top + border_top)
        SDL_SetWindowPosition(window, left + border_left, top + border_top);
}

// A compositor learns that the size is fixed from min = max, which SDL sends on Wayland only
// when it is asked again once the toplevel exists; sway then floats the window at its size
// instead of tiling it.
void fix_wayland_size(SDL_Window* window) {
    SDL_SetWindowMinimumSize(window, PICTURE_W, PICTURE_H);
    SDL_SetWindowMaximumSize(window, PICTURE_W, PICTURE_H);
}

// Opens the window and shows it: "" once it is shown, else why not. w.window is what was made,
// for the caller to clean up after a failure.
std::string open_window(SdlWindow& w) {
    w.core->input_reset();
    if (init_video() != 0) return SDL_GetError();
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!real_window_system(driver)) return no_window_system(driver);
    w.repaint_event.store(SDL_RegisterEvents(1));
    w.window = SDL_CreateWindow(w.title.c_str(), w.left, w.top, PICTURE_W, PICTURE_H,
                                window_flags(w, driver));
    if (!w.window) return SDL_GetError();
    w.id = SDL_GetWindowID(w.window);
    // Set before anything reads events; it discards what SDL has queued so far, the window's
    // first events, whose one effect (a whole paint) follows below anyway.
    SDL_SetEventFilter(sdl_filter_pointer, &w);
    SDL_StopTextInput(); // keys typed into the window go nowhere: commands come from the console
    show_at(w.window, w.left, w.top);
    if (std::strcmp(driver, "wayland") == 0) fix_wayland_size(w.window);
    // A driver that makes a window but cannot put a picture in it shows nobody anything.
    if (!present_picture(w, true))
        return std::string("The window cannot be shown: ") + SDL_GetError();
    return "";
}

[[noreturn]] void serve(SdlWindow& w) {
    for (;;) {
        SDL_Event e;
        if (SDL_WaitEvent(&e) == 0) {
            SDL_Delay(100); // the event queue failed: try again later rather than spin
        } else if (e.type == w.repaint_event.load()) {
            w.repaint_pending.store(false); // drawing from now on asks for a fresh repaint
            w.core->menu_ready();           // the menu opens once its texts have come
            present_picture(w, false);
        } else {
            sdl_on_event(w, e);
        }
    }
}

} // namespace

void sdl_serve_window(SdlWindow& w) {
    const std::string why = open_window(w);
    if (why.empty()) {
        finish_opening(w.opening, true, "");
        serve(w);
    }
    if (w.window) {
        SDL_SetEventFilter(nullptr, nullptr);
        SDL_DestroyWindow(w.window);
        w.window = nullptr;
    }
    SDL_Quit();
    finish_opening(w.opening, false, why);
}
