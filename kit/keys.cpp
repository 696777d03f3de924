// Keys, and the saver thread that keeps the picture as PNG: encoding and syncing a file takes
// as long as the disk wants, and the window thread goes on repainting and reporting meanwhile.
#include "kit/keys.h"

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>

#include "kit/backend.h"
#include "kit/picture_png.h"

namespace {

// Saves asked for and not begun; one save runs at a time, in the order asked. Never destroyed:
// the saver may still run while exit's destructors do.
struct Saves {
    std::mutex lock;
    std::condition_variable asked;
    unsigned waiting = 0;
    bool saver_started = false;
};

Saves& saves() {
    static Saves& s = *new Saves;
    return s;
}

[[noreturn]] void saver(Saves* s) {
    for (;;) {
        {
            std::unique_lock<std::mutex> g(s->lock);
            s->asked.wait(g, [&] { return s->waiting > 0; });
            --s->waiting;
        }
        picture_keep_as_png(kit_picture());
    }
}

// The saver takes no signals: they go to the main thread, as they do past the window thread.
bool start_saver(Saves& s) {
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    bool started = true;
    try {
        std::thread(saver, &s).detach();
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "Picture not saved: %s\n", e.what());
        started = false;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return started;
}

} // namespace

void ask_for_save() {
    Saves& s = saves();
    std::lock_guard<std::mutex> g(s.lock);
    if (!s.saver_started) s.saver_started = start_saver(s);
    if (!s.saver_started) return; // told on stderr; a later press tries again
    ++s.waiting;
    s.asked.notify_one();
}

KeyAction key_action(int key, unsigned modifiers) {
    return key == 's' && modifiers == KEY_CTRL ? KeyAction::save_picture : KeyAction::none;
}

void key_report(int key, unsigned modifiers) {
    if (key_action(key, modifiers) == KeyAction::save_picture) ask_for_save();
}
