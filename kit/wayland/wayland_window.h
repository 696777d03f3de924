// The kit's own window on a Wayland compositor: the picture in wl_shm buffers, the frame drawn by
// the compositor where it offers that, else with its close button through libdecor, the seat's
// input handed to the core. A thread of its own serves it. These are the module's backend
// operations (kit/backend.h), once wayland_use_core has given it the program's calls.
#pragma once
#include <cstddef>

struct VelmoraCore;

void wayland_use_core(const VelmoraCore& core);
// A Wayland socket is there to try.
int wayland_can_serve();
// Opens the window and serves it until the process ends: 1. When it cannot, 0 with why, and
// nothing is left of the attempt, so that another backend (SDL's window) may be tried.
int wayland_open(int left, int top, const char* title, int close_ends_process, char* why,
                 std::size_t why_size);
void wayland_present(); // from any thread: show what was drawn, soon
