// The pointer position, one click queue per report kind 512..522, the double-click rule and the
// wait for the next report. Backends hand in raw reports; every meaning is decided here.
#pragma once
#include "kit/report_kinds.h"

constexpr unsigned DOUBLE_CLICK_MS = 500; // a second left press this soon after the first...
constexpr int DOUBLE_CLICK_PIXELS = 2;    // ...and this close to it, either way, is a double click

// Back to the state of a window just opened: position (0, 0), queues empty, no press to pair.
void mouse_reset();

// One report from the window system: kind 512 (move), 513/514, 516/517, 519/520 (presses and
// releases) or 522 (wheel), at (x, y) of the drawing area, at time_ms of the window system's
// clock. Kinds outside 512..522 and places outside the drawing area are dropped.
void mouse_report(int kind, int x, int y, unsigned time_ms);

// Whether report time t comes before `than` on that clock, whose 32 bits wrap after 49.7 days
// (or, for a scripted mouse, some 860,000 clicks): by less than half the clock's range.
inline bool report_time_before(unsigned t, unsigned than) {
    return t != than && than - t < 0x80000000u;
}

void mouse_clear(int kind);
bool mouse_queued(int kind);
bool mouse_peek(int kind, int* x, int* y);
int mouse_x();
int mouse_y();

void mouse_wait_queued(int kind); // blocks until a report of that kind is queued; no other wakes it
// A backend whose button reports arrive on a stream of their own may leave that stream to the
// threads that look at the reports: drain() hands in what has arrived, on the caller's thread,
// before every look (clear, queued, peek, position) and in a wait; a wait for a kind it
// serves() sleeps in its wait() until more may have arrived, instead of in the core's
// condition variable. So the press wakes the waiting thread itself. Null for none; set once,
// at the window's opening.
struct MouseSource {
    void (*drain)();
    bool (*serves)(int kind);
    void (*wait)();
};
void mouse_set_source(const MouseSource* source);

// The blocking waits mouse_wait_queued has begun so far, and a wait until they are more than
// `after` (false on time-out): a backend that plays a test's mouse, the headless window, posts
// a click once a pick waits for it.
unsigned mouse_waits_begun();
bool mouse_await_waits_beyond(unsigned after, int timeout_ms);
