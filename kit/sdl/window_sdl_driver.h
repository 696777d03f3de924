// Which of SDL's video drivers serves the window, and what SDL is told before it starts. SDL
// falls back to drivers that draw where nobody can see or click; only a real window system's
// driver counts as an opened window.
#pragma once
#include <string>

// Starts SDL's video in SDL's own order of drivers; 0, or SDL's failure.
int init_video();
// The driver shows a window on a screen.
bool real_window_system(const char* driver);
// Why no real window system answered, in the window system's own words where SDL has them;
// shuts SDL's video down.
std::string no_window_system(const char* driver);
// SDL reaches a real window system now; asked only while no window is served.
bool window_system_reachable();
