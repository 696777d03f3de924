// How the window thread sleeps until it has work. On X11 it waits on the display's socket and on
// a wake-up descriptor of its own, so that a repaint request reaches it straight from the main
// thread rather than through the X server; elsewhere it waits in SDL's own event wait.
#pragma once
#include <SDL.h>

// On the window thread, once the window exists: chooses the wait; repaint is the event type
// that next_event yields for a wake-up.
void wait_setup(SDL_Window* window, Uint32 repaint);
// On the window thread: the next event to serve; false when waiting failed.
bool next_event(SDL_Event* e);
// From any thread: wakes the window thread with a repaint event; false when this wait has no
// wake-up of its own (then the caller pushes the event into SDL's queue).
bool wake_for_repaint();
