// A window with no screen: opening succeeds unless a test said otherwise, reports come from the
// test, and "Error" boxes go to standard error. A test posts its click once a pick waits for
// it, as the core counts the waits, or has every pick answered at once from a source of its own.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "kit/backend.h"
#include "kit/headless/headless.h"
#include "kit/keys.h"
#include "kit/mouse.h"
#include "kit/picture.h"

namespace {
std::mutex lock;
bool fail_next = false;
std::string fail_why;
// The newest report time handed in, on the core's wrapping clock.
bool any_time = false;
unsigned last_time = 0;
// The waits begun up to the last click: a pick waits once before its press, so a wait beyond
// these is a pick that still wants its click.
unsigned answered_waits = 0;
bool (*pick_source)(unsigned, int*, int*) = nullptr;
unsigned picks_answered = 0;

void post(int kind, int x, int y, unsigned time_ms) {
    {
        std::lock_guard<std::mutex> g(lock);
        if (!any_time || report_time_before(last_time, time_ms)) last_time = time_ms;
        any_time = true;
    }
    mouse_report(kind, x, y, time_ms);
}
} // namespace

namespace {

int open(int, int, const char*, int, char* why, size_t why_size) {
    std::lock_guard<std::mutex> g(lock);
    if (!fail_next) return 1;
    fail_next = false;
    std::snprintf(why, why_size, "%s", fail_why.c_str());
    return 0;
}

void present() {}

void error_box(const char* title, const char* text) {
    std::fprintf(stderr, "%s: %s\n", title, text);
}

const VelmoraBackend HEADLESS = {"headless", nullptr, open, present, error_box};
const VelmoraBackend* const LIST[] = {&HEADLESS};

// A pick about to wait is answered from the test's source, if it has one, on the picking thread:
// the core asks its source whether it serves the wait, and the click is queued by then.
void answer_pick(int kind) {
    if (kind != WM_LBUTTONDOWN || mouse_queued(kind)) return;
    bool (*source)(unsigned, int*, int*) = nullptr;
    unsigned k = 0;
    {
        std::lock_guard<std::mutex> g(lock);
        if (pick_source == nullptr) return;
        source = pick_source;
        k = picks_answered++;
    }
    int x = 0, y = 0;
    if (source(k, &x, &y)) headless_click(x, y);
}

void nothing_to_drain() {}

bool answers_first(int kind) {
    answer_pick(kind);
    return false; // the core's own wait then finds the click
}

void never_waits() {}

const MouseSource PICK_ANSWERS = {nothing_to_drain, answers_first, never_waits};

} // namespace

const VelmoraBackend* const* kit_backends(size_t* count) {
    *count = 1;
    return LIST;
}

void headless_answer_picks(bool (*source)(unsigned k, int* x, int* y)) {
    mouse_set_source(&PICK_ANSWERS);
    std::lock_guard<std::mutex> g(lock);
    pick_source = source;
    picks_answered = 0;
}

void headless_reset() {
    {
        std::lock_guard<std::mutex> g(lock);
        fail_next = false;
        fail_why.clear();
        pick_source = nullptr;
        picks_answered = 0;
        any_time = false;
        last_time = 0;
    }
    kit_reset();
    std::lock_guard<std::mutex> g(lock);
    answered_waits = mouse_waits_begun();
}

void headless_fail_open(const char* why) {
    std::lock_guard<std::mutex> g(lock);
    fail_next = true;
    fail_why = why ? why : "";
}

void headless_report(int kind, int x, int y, unsigned time_ms) {
    post(kind, x, y, time_ms);
}

void headless_click(int x, int y) {
    unsigned t;
    {
        std::lock_guard<std::mutex> g(lock);
        // Far enough after every earlier report that no rule can pair this press with one before.
        t = last_time + 10 * DOUBLE_CLICK_MS;
        answered_waits = mouse_waits_begun();
    }
    // The press comes first and carries the position, so a waiting pick wakes to it alone.
    post(WM_LBUTTONDOWN, x, y, t);
    post(WM_LBUTTONUP, x, y, t + 1);
}

void headless_key(int key, unsigned modifiers) {
    key_report(key, modifiers);
}

bool headless_await_pick(int timeout_ms) {
    unsigned answered = 0;
    {
        std::lock_guard<std::mutex> g(lock);
        answered = answered_waits;
    }
    if (timeout_ms <= 0) return mouse_waits_begun() > answered; // a plain look, for pollers
    return mouse_await_waits_beyond(answered, timeout_ms);
}

unsigned headless_pick_waits() {
    return mouse_waits_begun();
}

bool headless_await_pick_wait(unsigned after, int timeout_ms) {
    return mouse_await_waits_beyond(after, timeout_ms);
}

std::uint32_t headless_pixel(int x, int y) {
    if (x < 0 || x >= PICTURE_W || y < 0 || y >= PICTURE_H) return 0;
    Picture& p = kit_picture();
    std::lock_guard<std::mutex> g(p.lock);
    return p.pixels[y][x];
}
