// The opening handshake every window backend makes: initwindow starts the window thread and
// waits until the thread says that the window is shown or has failed, and why.
#pragma once
#include <condition_variable>
#include <mutex>
#include <string>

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

// On the thread that started the window thread: waits until the opening is over; true once the
// window is shown, else false with the window thread's words in *why.
inline bool await_opening(Opening& o, std::string* why) {
    std::unique_lock<std::mutex> g(o.lock);
    o.done.wait(g, [&] { return o.finished; });
    if (!o.opened) *why = o.why;
    return o.opened;
}
