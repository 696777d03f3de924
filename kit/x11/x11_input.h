// The X11 window's pointer and keyboard events handed to the core (kit/input.h), and what the
// core's answer does to the menu's popup.
#pragma once
#include <X11/Xlib.h>

#include "kit/x11/x11_state.h"

// A motion, button, key or focus-out event of the window, on the window thread.
void x11_input_event(X11State& w, XEvent& e);
