// The one way the kit makes a thread of its own (a window thread, the saver, printing): started
// with every signal blocked, so that signals go to the main thread, whose handlers may rely on
// what it has blocked; and for a window thread, one poll loop over its connection and a wake-up
// descriptor that any thread may signal.
#pragma once
#include <string>

// Starts run(context) on a detached thread that takes no signals; false with *why (the
// system's words) when no thread can be had.
bool thread_start_masked(void (*run)(void*), void* context, std::string* why);

// A wake-up: an eventfd any thread may signal, and the poll loop drains. fd is -1 until made.
struct WakeUp {
    int fd = -1;
};
bool wakeup_make(WakeUp& w, std::string* why);
void wakeup_signal(const WakeUp& w); // safe from any thread, and from a signal handler
void wakeup_close(WakeUp& w);

// What a window thread does at each turn of its loop, with context as given.
struct LoopSteps {
    void* context;
    // Before the sleep: reads what is queued, sends what is due, and says how long the loop may
    // sleep (milliseconds, -1 for as long as nothing comes) and what to wait for on the
    // connection (POLLIN, with POLLOUT while a write is pending).
    int (*before_sleep)(void* context, short* connection_events);
    // After it: the connection's revents (0 when only woken or timed out), and whether the
    // wake-up was signalled (drained already).
    void (*after_sleep)(void* context, short connection_revents, bool woken);
};

// Serves until the process ends: poll() over connection_fd and the wake-up, interrupted calls
// resumed, a failing poll slowed rather than spun on.
[[noreturn]] void serve_loop(int connection_fd, const WakeUp& wake, const LoopSteps& steps);
