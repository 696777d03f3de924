// The X11 window's pointer and keyboard events handed to the core (kit/input.h), and what the
// core's answer does to the menu's popup.
#pragma once
#include <X11/Xlib.h>

#include "kit/menu.h"
#include "kit/x11/x11_state.h"

// A motion, button, key or focus-out event of the window, or a client message other than the
// window manager's protocols (a program's request to activate the window), on the window thread.
void x11_input_event(X11State& w, XEvent& e);
// What an input, or the menu's texts coming, did to the menu: shown by the popup.
void x11_input_menu_changed(X11State& w, MenuChange change);
// The window manager offers the window the keyboard (WM_TAKE_FOCUS, at the server time given):
// the window is a pointing surface for the console, after ICCCM's globally active input model.
// It takes the keyboard when the user gives it through the window manager (a click on the
// frame, the switch key, a pager's or wmctrl's activation, the pointer coming in where the focus
// follows it), never for a press in the drawing area, a pick's or the menu's: after a pick the
// next command typed still goes to the console. A request to activate the window that the window
// manager leaves unanswered, since it names the window active already (i3 after a pick), is
// taken as the user's giving too.
void x11_input_take_focus(X11State& w, Time time);
