// The headless window, for tests only: link velmora_kit_headless instead of the program's backends.
// Tests hand it mouse reports as the window thread would and read back the picture.
#pragma once
#include <cstdint>

void headless_reset(); // no window, black picture, colour 15, empty queues, (0,0), no time yet
void headless_fail_open(const char* why); // the next initwindow fails with this description
void headless_report(int kind, int x, int y, unsigned time_ms); // one raw report
void headless_click(int x, int y); // left press and release there; never a double click
void headless_key(int key, unsigned modifiers); // a key pressed, as kit/keys.h takes it
unsigned headless_pick_waits();                 // how many times a pick has begun to block
bool headless_await_pick_wait(unsigned after, int timeout_ms); // until pick_waits() > after
bool headless_await_pick(int timeout_ms); // until a pick waits that no headless_click answered
// From now on (until headless_reset) each pick is answered at once on the picking thread, with a
// click where source(k, &x, &y) puts pick k (0, 1, ...); no thread hands it over. A source that
// returns false leaves that pick to wait as without one.
void headless_answer_picks(bool (*source)(unsigned k, int* x, int* y));
std::uint32_t headless_pixel(int x, int y); // 0x00RRGGBB of the picture
unsigned headless_presents(); // how many presents were asked for, once the window is open
bool headless_await_present(unsigned after, int timeout_ms); // until presents() > after
