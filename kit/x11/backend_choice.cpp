// Interim, until the program's list of backends (house of kit/backends.cpp) takes its place: the
// X11 window first; then, as before, the kit's own Wayland window where no X display is given
// and the SDL backend elsewhere and where that cannot start, each a module loaded only then,
// behind one table. Error boxes are SDL's, so its module is loaded for the first box as well.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/backend.h"
#include "kit/sdl/window_sdl_module.h"
#include "kit/wayland/wayland_module.h"
#include "kit/x11_backend.h"
#include "sys/program_module.h"

namespace {

enum class Way { none, wayland, sdl };
std::atomic<Way> way{Way::none};

std::string sdl_failure;
const SdlBackend* sdl_module() {
    static const SdlBackend* const module = static_cast<const SdlBackend*>(
        program_module_symbol("velmora-sdl.so", VELMORA_SDL_BACKEND, &sdl_failure));
    return module;
}

std::string wayland_failure;
const WaylandBackend* wayland_module() {
    static const WaylandBackend* const module = static_cast<const WaylandBackend*>(
        program_module_symbol("velmora-wayland.so", VELMORA_WAYLAND_BACKEND, &wayland_failure));
    return module;
}

// No X display is given: a Wayland display is the one to try first.
bool wayland_only_session() {
    const char* display = std::getenv("DISPLAY");
    return !display || !*display;
}

// The kit's own Wayland window, where no X display is given; "" when it was not tried, no
// Wayland display answered, or it opened (*opened), else why it could not start.
std::string open_wayland(const char* title, bool close_ends_process, bool* opened) {
    *opened = false;
    if (!wayland_only_session()) return "";
    const WaylandBackend* wayland = wayland_module();
    if (!wayland) return "The Wayland window could not be loaded: " + wayland_failure + ".";
    std::string why;
    *opened = wayland->open(title, close_ends_process, &why);
    return why;
}

int can_serve() {
    return 1;
}

int fail(const std::string& text, char* why, size_t why_size) {
    std::snprintf(why, why_size, "%s", text.c_str());
    return 0;
}

int open_others(int left, int top, const char* title, int close_ends_process, char* why,
                size_t why_size) {
    // SDL serves where the kit's own Wayland window cannot start; if it cannot either, both
    // reasons are given.
    bool opened = false;
    std::string native_why = open_wayland(title, close_ends_process != 0, &opened);
    if (opened) {
        way.store(Way::wayland);
        return 1;
    }
    if (!native_why.empty()) native_why += " ";
    const SdlBackend* sdl = sdl_module();
    if (!sdl)
        return fail(native_why + "The SDL backend for other window systems could not be loaded: " +
                        sdl_failure + ".",
                    why, why_size);
    std::string sdl_why;
    if (!sdl->open(left, top, title, close_ends_process != 0, &sdl_why))
        return fail(native_why + sdl_why, why, why_size);
    way.store(Way::sdl);
    return 1;
}

void present_others() {
    switch (way.load(std::memory_order_acquire)) {
    case Way::wayland:
        return wayland_module()->picture_changed();
    case Way::sdl:
        return sdl_module()->picture_changed();
    case Way::none:
        return;
    }
}

void error_box(const char* title, const char* text) {
    if (const SdlBackend* sdl = sdl_module()) return sdl->error_box(title, text);
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", title, text);
}

const VelmoraBackend OTHERS = {"Wayland or SDL", can_serve, open_others, present_others, error_box};
const VelmoraBackend* const LIST[] = {&velmora_x11_backend, &OTHERS};

} // namespace

const VelmoraBackend* const* kit_backends(size_t* count) {
    *count = sizeof LIST / sizeof LIST[0];
    return LIST;
}
