// The backend seam: one table type every backend fills, linked in (X11) or given by a module
// (Wayland, SDL), and the core's one ordered list of them, tried in order at initwindow. Plain C
// types only, since a module's table crosses dlopen.
#pragma once
#include <stddef.h>

extern "C" {

struct VelmoraBackend {
    const char* name; // "X11", "Wayland", "SDL": named in the error text
    // A cheap look whether its window system may be at hand here (a display named, a socket
    // there): 0 skips it without a word.
    int (*can_serve)(void);
    // Opens the window at (left, top) and starts serving it; 1 once shown, else 0 with the
    // window system's words in why (a line of at most why_size bytes, NUL-ended). Called once.
    int (*open)(int left, int top, const char* title, int close_ends_process, char* why,
                size_t why_size);
    // The picture or the menu's image has changed: show it soon (repaints may be merged).
    void (*present)(void);
    // Shows an "Error"-style box and returns once it is dismissed; null for a backend that has
    // none (the core then writes title and text to stderr).
    void (*error_box)(const char* title, const char* text);
};
}

#include <cstring>
#include <string>

struct Picture;

// A backend's words into open's why: at most why_size - 1 bytes of them, NUL-ended.
inline void backend_tell(const std::string& words, char* why, size_t why_size) {
    if (why_size == 0) return;
    const size_t n = words.size() < why_size ? words.size() : why_size - 1;
    std::memcpy(why, words.data(), n);
    why[n] = '\0';
}

// Tries each backend of list[0..count) in order: the first that opens serves. Each one's failure
// is kept, and *why joins them, in order, for the error box. Used by initwindow with the kit's
// own list (X11, Wayland, SDL); tests hand it stand-ins.
const VelmoraBackend* backends_open(const VelmoraBackend* const* list, size_t count, int left,
                                    int top, const char* title, bool close_ends_process,
                                    std::string* why);
// The ordered list initwindow tries, handed to the core from above: the program's (the X11
// window, then the Wayland and SDL modules) by the run driver, the headless window's in tests.
// The core never calls up for it. Without one, no window opens.
void kit_use_backends(const VelmoraBackend* const* list, size_t count);
// backends_open over the list handed down (none: no window, and says so).
const VelmoraBackend* kit_open_listed(int left, int top, const char* title, bool close_ends_process,
                                      std::string* why);
// The picture changed: the backend serving now shows it; nothing before an opening.
void backend_picture_changed();
// Shows an "Error" box by the first backend of the list that has one and can serve; else
// title and text to stderr.
void backend_error_box(const char* title, const char* text);

// The core's side, for backends linked into the program.
Picture& kit_picture();
void kit_reset(); // no window, black picture, colour 15, mouse state as at opening
// Calls what the program asked called before a put a drawing call makes (kit_call_before_put),
// if anything and if on the thread that asked; the caller holds none of the window's locks.
void kit_before_put();
