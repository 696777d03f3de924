// SDL's events turned into what the core and the window need: mouse reports, the save key,
// repaints on exposure, a fixed size, and the end of the process on a close.
#pragma once
#include <SDL.h>

// What the window thread serves.
struct Served {
    SDL_Window* window = nullptr;
    Uint32 id = 0;
    bool close_ends_process = true;
    int zoom = 1; // window points per picture pixel, each way
};

// SDL's event filter, on the window thread: mouse events go to the core the moment SDL makes
// them, and do not enter SDL's queue; everything else does.
int SDLCALL report_mouse(void* served, SDL_Event* e);
// An event taken from SDL's queue, on the window thread.
void on_event(const Served& w, const SDL_Event& e);
