// The Wayland window's one entry (kit/modules.h): its backend table, given the program's calls.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/core_calls_in_module.h"
#include "kit/modules.h"
#include "kit/wayland/wayland_window.h"

namespace {

// Where libwayland would connect: the descriptor it is handed, else $WAYLAND_DISPLAY (or
// wayland-0) as a path of its own or under $XDG_RUNTIME_DIR.
int can_serve() {
    const char* handed = std::getenv("WAYLAND_SOCKET");
    if (handed && *handed) return 1;
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name) name = "wayland-0";
    std::string path = name;
    if (name[0] != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime) return 0;
        path = std::string(runtime) + "/" + name;
    }
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

int open(int, int, const char* title, int close_ends_process, char* why, size_t why_size) {
    std::string words;
    if (wayland_open(title, close_ends_process != 0, &words)) return 1;
    std::snprintf(why, why_size, "%s",
                  words.empty() ? "No Wayland display answers." : words.c_str());
    return 0;
}

const VelmoraBackend TABLE = {"Wayland", can_serve, open, wayland_picture_changed, nullptr};

} // namespace

extern "C" const VelmoraBackend* velmora_wayland_entry(unsigned version, const VelmoraCore* core) {
    if (version != VELMORA_MODULE_VERSION || !core) return nullptr;
    core_calls_through(core);
    return &TABLE;
}
