// A lost X display (the server gone, a forwarded connection dropped) ends the run early.
#pragma once

// From now on, Xlib's fatal I/O error ends the process as an early end: one line on stderr
// naming the display, the functions registered with at_quick_exit run, status 0.
void watch_x11_display_loss();
