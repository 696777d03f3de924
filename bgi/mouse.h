// The pointer position, one click queue per report kind 512..522, the double-click rule and the
// wait for the next report. Backends hand in raw reports; every meaning is decided here.
#pragma once

constexpr int MOUSE_FIRST_KIND = 512;
constexpr int MOUSE_LAST_KIND = 522;
constexpr unsigned DOUBLE_CLICK_MS = 500; // a second left press this soon after the first...
constexpr int DOUBLE_CLICK_PIXELS = 2;    // ...and this close to it, either way, is a double click

// Back to the state of a window just opened: position (0, 0), queues empty, no press to pair.
void mouse_reset();

// One report from the window system: kind 512 (move), 513/514, 516/517, 519/520 (presses and
// releases) or 522 (wheel), at (x, y) of the drawing area, at time_ms of the window system's
// clock. Kinds outside 512..522 and places outside the drawing area are dropped.
void mouse_report(int kind, int x, int y, unsigned time_ms);

// Several reports taken in as one: a waiter wakes once, after the last of them.
struct MouseReport {
    int kind, x, y;
    unsigned time_ms;
};
void mouse_reports(const MouseReport* reports, int count);

void mouse_clear(int kind);
bool mouse_queued(int kind);
bool mouse_peek(int kind, int* x, int* y);
int mouse_x();
int mouse_y();

unsigned mouse_count();         // grows with every report kept
void mouse_wait(unsigned seen); // blocks until mouse_count() != seen
unsigned mouse_waits();         // how many times mouse_wait has begun to block
bool mouse_await_waits(unsigned after, int timeout_ms); // until mouse_waits() > after
unsigned mouse_last_time(); // the time of the newest report kept, 0 before any
