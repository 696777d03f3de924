// The window on SDL2: its one state, and the window thread's body. SDL serves where neither the
// kit's X11 window nor its Wayland window can, with whichever of its video drivers shows a
// window there. These are the module's backend operations (kit/backend.h) too, once
// sdl_use_core has given it the program's calls.
#pragma once
#include <SDL.h>

#include <atomic>
#include <cstddef>
#include <string>

#include "kit/opening.h"
#include "kit/picture.h"

struct VelmoraCore;

struct SdlWindow {
    const VelmoraCore* core = nullptr; // the program's, from the module's entry

    // Set before the window thread starts.
    int left = 0, top = 0;
    std::string title;
    bool close_ends_process = true;
    Opening opening;
    // Shared with the main thread: drawing pushes one repaint event until it is served.
    std::atomic<Uint32> repaint_event{0}; // 0 until the window thread has registered it
    std::atomic<bool> repaint_pending{false};

    // The window thread's alone.
    SDL_Window* window = nullptr;
    Uint32 id = 0;
    int zoom = 0;          // surface pixels per picture pixel, as the menu was last told
    bool drawn_on = false; // a drawing has been shown: a whole present copies the picture
    Uint32 zoomed_row[PICTURE_W * 8]{}; // the present's one zoomed row, at a zoom of 8 at most
};

// The window thread: opens the window, tells w.opening whether it is shown, and then serves it
// until the process ends; returns only after a failed opening, with SDL shut down.
void sdl_serve_window(SdlWindow& w);

// The backend's operations.
void sdl_use_core(const VelmoraCore& core);
int sdl_can_serve();
int sdl_open(int left, int top, const char* title, int close_ends_process, char* why,
             std::size_t why_size);
void sdl_present(); // from any thread: show what was drawn, soon
void sdl_error_box(const char* title, const char* text);
