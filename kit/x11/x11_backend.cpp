// The X11 window's backend table (kit/backend.h), linked into the program: it serves wherever
// a display is named and answers.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/backend.h"
#include "kit/x11/x11_window.h"

namespace {

int can_serve() {
    const char* name = std::getenv("DISPLAY");
    return name && *name;
}

int open(int left, int top, const char* title, int close_ends_process, char* why, size_t why_size) {
    std::string words;
    switch (x11_open(left, top, title, close_ends_process != 0, &words)) {
    case X11Opening::opened:
        return 1;
    case X11Opening::no_display:
        if (words.empty())
            words = std::string("No X display answers at ") + std::getenv("DISPLAY") +
                    ", or it has no visual the picture fits.";
        break;
    case X11Opening::failed:
        break;
    }
    std::snprintf(why, why_size, "%s", words.c_str());
    return 0;
}

} // namespace

extern "C" const VelmoraBackend velmora_x11_backend;
const VelmoraBackend velmora_x11_backend = {"X11", can_serve, open, x11_picture_changed, nullptr};
