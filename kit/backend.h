// What the kit's core asks of a backend (SDL2 window or headless), and what it offers back.
#pragma once
#include <string>

struct Picture;

// Opens the window and starts serving it; on failure *why holds the window system's words.
bool backend_open(int left, int top, const char* title, bool close_ends_process, std::string* why);
// Shows an "Error"-style box and waits until it is dismissed; else title and text to stderr.
void backend_error_box(const char* title, const char* text);
// The picture has changed: show it soon (repaints may be merged).
void backend_picture_changed();
// A wait for a mouse report of that kind is about to block: a backend with such a report at hand
// (the headless window with a pick source) hands it in now, so the wait never blocks. The window
// backends have none: their reports come from the window thread.
void backend_before_wait(int kind);

// The core's side, for backends.
Picture& kit_picture();
void kit_reset(); // no window, black picture, colour 15, mouse state as at opening
