// The opening handshake between initwindow and the window thread it starts.
#include "kit/opening.h"

#include <csignal>
#include <exception>
#include <new>
#include <thread>

#include "kit/backend.h"
#include "kit/sdl/window_sdl.h"
#include "kit/sdl/window_sdl_module.h"

namespace {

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

bool sdl_open(int left, int top, const char* title, bool close_ends_process, std::string* why) {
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
