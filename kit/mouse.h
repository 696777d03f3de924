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

void mouse_clear(int kind);
bool mouse_queued(int kind);
bool mouse_peek(int kind, int* x, int* y);
int mouse_x();
int mouse_y();

void mouse_wait_queued(int kind); // blocks until a report of that kind is queued; no other wakes it
