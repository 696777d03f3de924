// The pointer's image over the window: the desktop cursor theme's arrow.
#pragma once
#include "kit/x11/x11_state.h"

// At the first call, gives the window the arrow (left_ptr) of the cursor theme libXcursor finds,
// as other programs show it: the theme XCURSOR_THEME or the Xcursor.theme resource names, at the
// size XCURSOR_SIZE, Xcursor.size or the screen's resolution gives; without libXcursor or a
// theme, the cursor font's arrow. Later calls do nothing. The window calls it when the pointer
// first comes over it (the menu's grab brings the pointer there too, and shows the window's
// cursor wherever the pointer is), so that neither the library nor the theme's files stand on
// the way to the first prompt.
void x11_cursor_show(X11State& w);
