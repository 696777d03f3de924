// The opening handshake between initwindow and the window thread it starts, and the main
// thread's one other call, the repaint.
#include <new>

#include "kit/backend.h"
#include "kit/sdl/window_sdl.h"

namespace {

// Made once and never destroyed: the window thread goes on serving while exit's destructors run.
SdlWindow& w = *new SdlWindow;

// Memory that runs out while the window opens makes a failed opening, not an ended process.
void window_thread(void*) {
    try {
        sdl_serve_window(w);
    } catch (const std::bad_alloc&) {
        bool opened = false;
        {
            std::lock_guard<std::mutex> g(w.opening.lock);
            opened = w.opening.finished;
        }
        if (opened) throw; // a window already served cannot fail over to another backend
        finish_opening(w.opening, false, "Out of memory while the window opened.");
    }
}

} // namespace

void sdl_use_core(const VelmoraCore& core) {
    w.core = &core;
}

// Which of SDL's drivers answers is known only once it starts.
int sdl_can_serve() {
    return 1;
}

int sdl_open(int left, int top, const char* title, int close_ends_process, char* why,
             std::size_t why_size) {
    try {
        w.left = left;
        w.top = top;
        w.title = title;
        w.close_ends_process = close_ends_process != 0;
    } catch (const std::bad_alloc&) {
        backend_tell("Out of memory while the window opened.", why, why_size);
        return 0;
    }
    // The window thread, and the threads SDL starts from it, take no signals.
    std::string words;
    if (open_on_window_thread(w.opening, window_thread, nullptr, &words)) return 1;
    backend_tell(words, why, why_size);
    return 0;
}

void sdl_present() {
    const Uint32 kind = w.repaint_event.load();
    if (kind == 0 || kind == static_cast<Uint32>(-1) || w.repaint_pending.exchange(true)) return;
    SDL_Event e{};
    e.type = kind;
    if (SDL_PushEvent(&e) != 1)
        w.repaint_pending.store(false); // not queued: the next drawing asks again
}
