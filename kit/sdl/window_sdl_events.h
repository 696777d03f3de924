// SDL's events turned into the core's input calls, in picture pixels, and into what the window
// needs: repaints on exposure, a fixed size, and the end of the process on a close.
#pragma once
#include <SDL.h>

struct SdlWindow;

// SDL's event filter, on the window thread: the pointer's events go to the core the moment SDL
// makes them, and do not enter SDL's queue; everything else does. window is the SdlWindow.
int SDLCALL sdl_filter_pointer(void* window, SDL_Event* e);
// An event taken from SDL's queue, on the window thread.
void sdl_on_event(SdlWindow& w, const SDL_Event& e);
