// The window in plain Xlib, wherever an X display answers: opened on the caller's thread, then
// served by a thread of the kit's own that alone uses the connection from then on.
#pragma once
#include <string>

enum class X11Opening {
    no_display, // no X display answers, or it offers no visual the picture fits: try another way
    opened,
    failed // *why says why
};

X11Opening x11_open(int left, int top, const char* title, bool close_ends_process,
                    std::string* why);
// The picture has changed: the window thread shows it soon; nothing before an opening.
void x11_picture_changed();
