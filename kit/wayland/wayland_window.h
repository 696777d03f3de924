// The kit's own window on a Wayland compositor, for sessions where no X display is given: the
// picture in wl_shm buffers, the frame drawn by the compositor where it offers that, else with
// its close button through libdecor, presses and Ctrl+S read from the seat. A thread of its own
// serves it.
#pragma once
#include <string>

// Opens the window and serves it until the process ends. False when it cannot: *why is empty
// when no Wayland display answered at all, else says what failed; nothing is left of the
// attempt, so another way may be tried.
bool wayland_open(const char* title, bool close_ends_process, std::string* why);

bool wayland_serving();         // a window opened by wayland_open is being served
void wayland_picture_changed(); // from any thread: show what was drawn, soon
