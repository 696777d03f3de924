// The buttons on a connection of their own. A press otherwise reaches a waiting pick through
// two wake-ups in a row: the window thread's, then the main thread's, which on this kind of
// virtual machine costs 50 to 150 us more than the one wake-up of a one-thread program. On a
// second connection that alone selects the window's button presses and releases (an X client's
// selection of presses is exclusive, so the window thread's connection does not), the threads
// that look at the reports read the buttons themselves: a waiting pick sleeps on that socket
// and the press wakes it directly, and pointer motion still wakes only the window thread.
#pragma once
#include "kit/x11/x11_events.h"

// After XOpenDisplay of the window's display: opens the buttons' connection (false where it
// cannot be had: the buttons then stay with the window thread).
bool x11_buttons_open();
// Once the window exists, before it is mapped: its presses and releases come to this connection,
// and the core reads them from it (mouse_set_source).
void x11_buttons_watch(X11Served& w);
void x11_buttons_close();
