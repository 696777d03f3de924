// What X events of the window say that SDL's own events lose: where a press really was (SDL
// stamps it with the last motion's place, stale once the window moved under a still pointer),
// the window destroyed by another program, and a change of its window-manager state.
#pragma once
#include <SDL.h>

struct SDL_SysWMmsg;

// What one X event tells about the window.
struct X11Note {
    enum Kind { NOTHING, BUTTON, DESTROYED, STATE } kind = NOTHING;
    int x = 0, y = 0; // BUTTON: the press's or release's own point in the window
};

// On the window thread, once the window exists: X events reach the event filter as
// SDL_SYSWMEVENT, and an X error about the window once it is gone ends the run as a close.
// Does nothing on another video driver.
void x11_watch(SDL_Window* window);
// One SDL_SYSWMEVENT's X event, read for the window being watched.
X11Note x11_note(const SDL_SysWMmsg& msg);
