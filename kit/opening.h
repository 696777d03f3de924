// The opening handshake of the window modules: initwindow starts the window thread and waits
// until the thread says that the window is shown or has failed, and why.
#pragma once
#include <condition_variable>
#include <mutex>
#include <string>

#include "kit/window_thread.h"

struct Opening {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    bool opened = false;
    std::string why;
};

// On the window thread: the opening is over, shown (opened) or failed with why.
inline void finish_opening(Opening& o, bool opened, const std::string& why) {
    std::lock_guard<std::mutex> g(o.lock);
    o.finished = true;
    o.opened = opened;
    o.why = why;
    o.done.notify_all();
}

// On initwindow's thread: starts run(context) as the window thread (kit/window_thread.h) and
// waits until it says how the opening went; true once the window is shown, else false with the
// thread's words, or why no thread could be had, in *why.
inline bool open_on_window_thread(Opening& o, void (*run)(void*), void* context, std::string* why) {
    std::string words;
    if (!thread_start_masked(run, context, &words)) {
        *why = "The window could not be opened: " + words + ".";
        return false;
    }
    std::unique_lock<std::mutex> g(o.lock);
    o.done.wait(g, [&] { return o.finished; });
    if (!o.opened) *why = o.why;
    return o.opened;
}
