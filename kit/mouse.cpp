// Mouse state shared by the window thread (writer) and the main thread (reader), under one mutex.
// A report wakes only the waiters of its own kind, so that a pick waiting for a press sleeps
// through the pointer's motion. Reports come in the order the window system sent them, from the
// one thread that serves the window: each one gives the place.
#include "kit/mouse.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "kit/picture.h"

namespace {

constexpr int KINDS = MOUSE_LAST_KIND - MOUSE_FIRST_KIND + 1;

struct Entry {
    bool queued = false;
    std::int16_t x = 0, y = 0;
};

// A wait's word: the waiter sleeps on it in the kernel while it holds what the waiter saw. A
// futex of its own rather than a condition variable: the waiter wakes without relocking the
// mutex as contended, so neither side makes a system call beyond the one sleep and one wake.
using WaitWord = std::atomic<std::uint32_t>;
static_assert(sizeof(WaitWord) == sizeof(std::uint32_t) && WaitWord::is_always_lock_free);

// Sleeps while the word still holds `seen` (at once back when it no longer does, or on any
// signal or spurious wake: the caller looks again).
#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer's runtime runs a signal's handler only inside a call it intercepts, which a
// raw futex sleep is not: a stop sent to a waiting pick would never be handled. There the
// sleep is a condition variable's, on the same word.
std::mutex word_lock;
std::condition_variable word_changed;

void word_wait(WaitWord& w, std::uint32_t seen) {
    std::unique_lock<std::mutex> g(word_lock);
    word_changed.wait(g, [&] { return w.load(std::memory_order_relaxed) != seen; });
}

void word_wake(WaitWord&) {
    { const std::lock_guard<std::mutex> g(word_lock); } // a waiter between its look and sleep
    word_changed.notify_all();
}
#else
std::uint32_t* futex_word(WaitWord& w) {
    return reinterpret_cast<std::uint32_t*>(&w);
}

void word_wait(WaitWord& w, std::uint32_t seen) {
    syscall(SYS_futex, futex_word(w), FUTEX_WAIT_BITSET_PRIVATE, seen, nullptr, nullptr,
            FUTEX_BITSET_MATCH_ANY);
}

void word_wake(WaitWord& w) {
    syscall(SYS_futex, futex_word(w), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}
#endif

struct MouseState {
    std::mutex lock;
    std::int16_t x = 0, y = 0;
    Entry queue[KINDS];
    int kind_waiters[KINDS] = {};  // blocked in mouse_wait_queued, by kind
    WaitWord reported[KINDS] = {}; // changed, under lock, by a report its kind's waiters await
    // The last plain left press, waiting to be paired into a double click.
    bool press_armed = false;
    bool press_released = false;
    unsigned press_time = 0;
    int press_x = 0, press_y = 0;
};

// Never destroyed: the window thread may still report while the main thread runs exit's
// destructors.
MouseState& state() {
    static MouseState& s = *new MouseState;
    return s;
}

bool in_range(int kind) {
    return kind >= MOUSE_FIRST_KIND && kind <= MOUSE_LAST_KIND;
}

// Decides what a left press becomes; the caller holds the lock.
int left_press_kind(MouseState& s, int x, int y, unsigned time_ms) {
    const bool pairs =
        s.press_armed && s.press_released && time_ms - s.press_time <= DOUBLE_CLICK_MS &&
        x - s.press_x <= DOUBLE_CLICK_PIXELS && s.press_x - x <= DOUBLE_CLICK_PIXELS &&
        y - s.press_y <= DOUBLE_CLICK_PIXELS && s.press_y - y <= DOUBLE_CLICK_PIXELS;
    if (pairs) {
        s.press_armed = false; // the press after a double click starts afresh
        return WM_LBUTTONDBLCLK;
    }
    s.press_armed = true;
    s.press_released = false;
    s.press_time = time_ms;
    s.press_x = x;
    s.press_y = y;
    return WM_LBUTTONDOWN;
}

// Applies one report; the caller holds the lock. The kind it was queued as (a left press may
// become a double click), or 0 when the report is dropped.
int take_report(MouseState& s, int kind, int x, int y, unsigned time_ms) {
    if (!in_range(kind) || x < 0 || x >= PICTURE_W || y < 0 || y >= PICTURE_H) return 0;
    if (kind == WM_LBUTTONDOWN)
        kind = left_press_kind(s, x, y, time_ms);
    else if (kind == WM_LBUTTONUP)
        s.press_released = s.press_armed;
    else if (kind == WM_RBUTTONDOWN || kind == WM_MBUTTONDOWN)
        s.press_armed = false; // another button between two left presses breaks the pair
    s.x = static_cast<std::int16_t>(x);
    s.y = static_cast<std::int16_t>(y);
    Entry& e = s.queue[kind - MOUSE_FIRST_KIND];
    e.queued = true;
    e.x = static_cast<std::int16_t>(x);
    e.y = static_cast<std::int16_t>(y);
    return kind;
}

} // namespace

void mouse_reset() {
    MouseState& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    s.x = s.y = 0;
    for (auto& e : s.queue)
        e = Entry{};
    s.press_armed = s.press_released = false;
}

void mouse_report(int kind, int x, int y, unsigned time_ms) {
    MouseState& s = state();
    WaitWord* wake = nullptr;
    {
        std::lock_guard<std::mutex> g(s.lock);
        const int taken = take_report(s, kind, x, y, time_ms);
        if (taken != 0 && s.kind_waiters[taken - MOUSE_FIRST_KIND] > 0) {
            wake = &s.reported[taken - MOUSE_FIRST_KIND];
            wake->fetch_add(1, std::memory_order_relaxed);
        }
    }
    // Woken after the lock is free, the waiter does not at once sleep again on the lock; the
    // state is never destroyed, so it may be woken outside it.
    if (wake) word_wake(*wake);
}

void mouse_clear(int kind) {
    if (!in_range(kind)) return;
    MouseState& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    s.queue[kind - MOUSE_FIRST_KIND].queued = false;
}

bool mouse_queued(int kind) {
    if (!in_range(kind)) return false;
    MouseState& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    return s.queue[kind - MOUSE_FIRST_KIND].queued;
}

bool mouse_peek(int kind, int* x, int* y) {
    if (!in_range(kind)) return false;
    MouseState& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    const Entry& e = s.queue[kind - MOUSE_FIRST_KIND];
    if (!e.queued) return false;
    if (x) *x = e.x;
    if (y) *y = e.y;
    return true;
}

int mouse_x() {
    MouseState& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    return s.x;
}

int mouse_y() {
    MouseState& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    return s.y;
}

void mouse_wait_queued(int kind) {
    if (!in_range(kind)) return;
    MouseState& s = state();
    std::unique_lock<std::mutex> g(s.lock);
    const Entry& e = s.queue[kind - MOUSE_FIRST_KIND];
    int& waiters = s.kind_waiters[kind - MOUSE_FIRST_KIND];
    WaitWord& word = s.reported[kind - MOUSE_FIRST_KIND];
    ++waiters;
    while (!e.queued) {
        // Read under the lock: a report after it changes the word before it wakes, so the
        // sleep below does not begin once the report has come.
        const std::uint32_t seen = word.load(std::memory_order_relaxed);
        g.unlock();
        word_wait(word, seen);
        g.lock();
    }
    --waiters;
}
