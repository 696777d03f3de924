// The SDL window's one entry (kit/modules.h): its backend table, given the program's calls.
#include "kit/sdl/window_sdl_module.h"

#include <cstdio>

#include "kit/core_calls_in_module.h"
#include "kit/modules.h"

namespace {

// SDL looks for a window system of its own, among its drivers.
int can_serve() {
    return 1;
}

int open(int left, int top, const char* title, int close_ends_process, char* why, size_t why_size) {
    std::string words;
    if (sdl_open(left, top, title, close_ends_process != 0, &words)) return 1;
    std::snprintf(why, why_size, "%s", words.c_str());
    return 0;
}

const VelmoraBackend TABLE = {"SDL", can_serve, open, sdl_picture_changed, sdl_error_box};

} // namespace

extern "C" const VelmoraBackend* velmora_sdl_entry(unsigned version, const VelmoraCore* core) {
    if (version != VELMORA_MODULE_VERSION || !core) return nullptr;
    core_calls_through(core);
    return &TABLE;
}
