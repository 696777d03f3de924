// The SDL window's operations, which its module's entry gives the program as its backend table
// (kit/modules.h).
#pragma once
#include <string>

// Opens the window at (left, top) and serves it; false with *why (SDL's words).
bool sdl_open(int left, int top, const char* title, bool close_ends_process, std::string* why);
// An "Error" box by SDL, or on standard error where no window system can show one.
void sdl_error_box(const char* title, const char* text);
// The picture has changed: the window thread shows it soon; nothing before an opening.
void sdl_picture_changed();
