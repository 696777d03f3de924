// A window with no screen: opening succeeds unless a test said otherwise, reports come from the
// test, and "Error" boxes go to standard error. A test posts its click once a pick waits for
// it, or has every pick answered at once from a source of its own. The waits are seen by
// wrapping the core's wait at link time (kit/headless/CMakeLists.txt): the program's build has
// neither the wrapper nor any call made for a test's sake.
#include <chrono>
#include <condition_variable>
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

// Whether report time t comes before `than` on the window system's clock, whose 32 bits wrap
// (for a scripted mouse, after some 860,000 clicks): by less than half the clock's range.
bool time_before(unsigned t, unsigned than) {
    return t != than && than - t < 0x80000000u;
}

struct Headless {
    std::mutex lock;
    std::condition_variable waits_grew;
    bool fail_next = false;
    std::string fail_why;
    // The newest report time handed in, on the core's wrapping clock.
    bool any_time = false;
    unsigned last_time = 0;
    // The blocking waits begun so far, and those begun up to the last click: a pick waits once
    // before its press, so a wait beyond these is a pick that still wants its click.
    unsigned waits_begun = 0;
    unsigned answered_waits = 0;
    bool (*pick_source)(unsigned, int*, int*) = nullptr;
    unsigned picks_answered = 0;
    // The presents asked for, from any thread (the menu's texts come so).
    std::condition_variable presented;
    unsigned presents = 0;
};

// Never destroyed: a test's thread may still click while exit runs.
Headless& h() {
    static Headless& s = *new Headless;
    return s;
}

// One report; the caller holds the lock, so that no wait is counted between a click's check
// and its press.
void post_locked(Headless& s, int kind, int x, int y, unsigned time_ms) {
    if (!s.any_time || time_before(s.last_time, time_ms)) s.last_time = time_ms;
    s.any_time = true;
    mouse_report(kind, x, y, time_ms);
}

void click_locked(Headless& s, int x, int y) {
    // Far enough after every earlier report that no rule can pair this press with one before.
    const unsigned t = s.last_time + 10 * DOUBLE_CLICK_MS;
    s.answered_waits = s.waits_begun;
    // The press comes first and carries the position, so a waiting pick wakes to it alone.
    post_locked(s, WM_LBUTTONDOWN, x, y, t);
    post_locked(s, WM_LBUTTONUP, x, y, t + 1);
}

int headless_can_serve() {
    return 1;
}

int headless_open(int, int, const char*, int, char* why, size_t why_size) {
    Headless& s = h();
    std::lock_guard<std::mutex> g(s.lock);
    if (!s.fail_next) return 1;
    s.fail_next = false;
    std::snprintf(why, why_size, "%s", s.fail_why.c_str());
    return 0;
}

void headless_present() {
    Headless& s = h();
    std::lock_guard<std::mutex> g(s.lock);
    ++s.presents;
    s.presented.notify_all();
}

void headless_error_box(const char* title, const char* text) {
    std::fprintf(stderr, "%s: %s\n", title, text);
}

const VelmoraBackend HEADLESS = {"headless", headless_can_serve, headless_open, headless_present,
                                 headless_error_box};
const VelmoraBackend* const LIST[] = {&HEADLESS};

// A test's process has the headless window from its start, before any test or fixture runs.
const bool listed = (kit_use_backends(LIST, 1), true);

} // namespace

// The core's wait, as linked into a test (-Wl,--wrap): a wait about to block is counted, or a
// pick is answered from the test's source on the picking thread, before the core's own wait.
// NOLINTBEGIN(bugprone-reserved-identifier): the names the linker's --wrap gives
extern "C" void __real__Z17mouse_wait_queuedi(int kind);
extern "C" void __wrap__Z17mouse_wait_queuedi(int kind) {
    Headless& s = h();
    {
        std::lock_guard<std::mutex> g(s.lock);
        int x = 0, y = 0;
        if (mouse_queued(kind)) {
        } else if (kind == WM_LBUTTONDOWN && s.pick_source &&
                   s.pick_source(s.picks_answered++, &x, &y)) {
            click_locked(s, x, y);
        } else {
            ++s.waits_begun;
            s.waits_grew.notify_all();
        }
    }
    __real__Z17mouse_wait_queuedi(kind);
}
// NOLINTEND(bugprone-reserved-identifier)

void headless_answer_picks(bool (*source)(unsigned k, int* x, int* y)) {
    Headless& s = h();
    std::lock_guard<std::mutex> g(s.lock);
    s.pick_source = source;
    s.picks_answered = 0;
}

void headless_reset() {
    Headless& s = h();
    {
        std::lock_guard<std::mutex> g(s.lock);
        s.fail_next = false;
        s.fail_why.clear();
        s.pick_source = nullptr;
        s.picks_answered = 0;
        s.any_time = false;
        s.last_time = 0;
    }
    kit_reset();
    std::lock_guard<std::mutex> g(s.lock);
    s.answered_waits = s.waits_begun;
}

void headless_fail_open(const char* why) {
    Headless& s = h();
    std::lock_guard<std::mutex> g(s.lock);
    s.fail_next = true;
    s.fail_why = why ? why : "";
}

void headless_report(int kind, int x, int y, unsigned time_ms) {
    Headless& s = h();
    std::lock_guard<std::mutex> g(s.lock);
    post_locked(s, kind, x, y, time_ms);
}

void headless_click(int x, int y) {
    Headless& s = h();
    std::lock_guard<std::mutex> g(s.lock);
    click_locked(s, x, y);
}

void headless_key(int key, unsigned modifiers) {
    key_report(key, modifiers);
}

bool headless_await_pick(int timeout_ms) {
    Headless& s = h();
    std::unique_lock<std::mutex> g(s.lock);
    const unsigned answered = s.answered_waits;
    if (timeout_ms <= 0) return s.waits_begun > answered; // a plain look, for pollers
    return s.waits_grew.wait_for(g, std::chrono::milliseconds(timeout_ms),
                                 [&] { return s.waits_begun > answered; });
}

unsigned headless_pick_waits() {
    Headless& s = h();
    std::lock_guard<std::mutex> g(s.lock);
    return s.waits_begun;
}

bool headless_await_pick_wait(unsigned after, int timeout_ms) {
    Headless& s = h();
    std::unique_lock<std::mutex> g(s.lock);
    return s.waits_grew.wait_for(g, std::chrono::milliseconds(timeout_ms),
                                 [&] { return s.waits_begun > after; });
}

std::uint32_t headless_pixel(int x, int y) {
    if (x < 0 || x >= PICTURE_W || y < 0 || y >= PICTURE_H) return 0;
    Picture& p = kit_picture();
    std::lock_guard<std::mutex> g(p.lock);
    return p.pixels[y][x];
}

unsigned headless_presents() {
    Headless& s = h();
    std::lock_guard<std::mutex> g(s.lock);
    return s.presents;
}

bool headless_await_present(unsigned after, int timeout_ms) {
    Headless& s = h();
    std::unique_lock<std::mutex> g(s.lock);
    return s.presented.wait_for(g, std::chrono::milliseconds(timeout_ms),
                                [&] { return s.presents > after; });
}
