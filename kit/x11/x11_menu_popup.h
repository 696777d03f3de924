// The picture menu on X11: an override-redirect popup window of its own over the picture, as X
// desktop menus are, showing the core's menu image at the window's zoom. While it is up it
// holds the pointer and the keyboard, so that a press anywhere comes to the window and the core
// routes it; it lets them go once it is shut and every button is up, or before the process
// stops. It lies wholly on the monitor it opens on, beyond the picture where that has room.
// Unmapping it exposes the picture, which is put again. Window thread only, under the
// connection's lock.
#pragma once
#include "kit/menu.h"
#include "kit/x11/x11_state.h"

// At the window's opening: the menu may lie anywhere on the monitor it opens on.
void x11_menu_popup_begin(X11State& w);
// Shows what an input did to the menu: shown, drawn again or taken away.
void x11_menu_popup_changed(X11State& w, MenuChange change);
// After a button went up: the pointer is let go once the menu is shut and no button is down.
void x11_menu_popup_let_go(X11State& w);
// The process is about to stop: the menu shuts and the pointer and the keyboard are let go at
// once (buttons down or not), the server told before this returns.
void x11_menu_popup_stop(X11State& w);
// True when the exposure is the popup's, which is put again.
bool x11_menu_popup_expose(X11State& w, const XExposeEvent& e);
