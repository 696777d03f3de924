// The window on SDL2, served by a thread of the kit's own: it opens the window, hands SDL's
// events to their translation, paints the picture (through the native framebuffer on X11, no
// GL), and repaints when the main thread has drawn.
#include "kit/sdl/window_sdl.h"

#include <SDL.h>

#include <atomic>
#include <cstring>

#include "kit/backend.h"
#include "kit/picture.h"
#include "kit/sdl/window_sdl_driver.h"
#include "kit/sdl/window_sdl_events.h"
#include "kit/sdl/window_sdl_opening.h"
#include "kit/sdl/window_sdl_place.h"
#include "kit/sdl/window_sdl_present.h"
#include "kit/sdl/window_sdl_wait.h"
#include "kit/sdl/window_x11.h"
#include "kit/sdl/x11_lost_display.h"

namespace {

std::atomic<Uint32> repaint_event{0}; // 0 until the window thread has registered it
std::atomic<bool> repaint_pending{false};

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
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0"); // the pointer is not followed outside
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // Ctrl+C in the console is no close
    // A press that brings the window to the front is a press like any other; without this SDL
    // drops a press that comes within 10 ms of the window gaining the focus.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Before the display is first opened: from then on a lost one is an early end, never
    // Xlib's exit(1). Harmless where another driver is chosen.
    watch_x11_display_loss();
    if (init_video() != 0) {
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
    if (std::strcmp(driver, "x11") == 0) watch_x11_display_loss(); // over any SDL set meanwhile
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

void backend_before_wait(int) {}

void backend_picture_changed() {
    const Uint32 kind = repaint_event.load();
    if (kind == 0 || kind == static_cast<Uint32>(-1) || repaint_pending.exchange(true)) return;
    if (wake_for_repaint()) return;
    SDL_Event e{};
    e.type = kind;
    if (SDL_PushEvent(&e) != 1)
        repaint_pending.store(false); // not queued: the next drawing asks again
}
