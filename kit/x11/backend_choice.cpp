// The program's backend seam: plain X11 wherever an X display answers; where none is given, the
// kit's own Wayland window; elsewhere, and where that cannot start, the SDL backend. Each of the
// last two is a module loaded only then. Error boxes are SDL's, so its module is loaded for the
// first box as well.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/backend.h"
#include "kit/sdl/window_sdl_module.h"
#include "kit/wayland/wayland_module.h"
#include "kit/x11/x11_window.h"
#include "sys/program_module.h"

namespace {

enum class Way { none, x11, wayland, sdl };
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

} // namespace

bool backend_open(int left, int top, const char* title, bool close_ends_process, std::string* why) {
    switch (x11_open(left, top, title, close_ends_process, why)) {
    case X11Opening::opened:
        way.store(Way::x11);
        return true;
    case X11Opening::failed:
        return false;
    case X11Opening::no_display:
        break;
    }
    // SDL serves where the kit's own Wayland window cannot start; if it cannot either, both
    // reasons are given.
    bool opened = false;
    std::string native_why = open_wayland(title, close_ends_process, &opened);
    if (opened) {
        way.store(Way::wayland);
        return true;
    }
    if (!native_why.empty()) native_why += " ";
    const SdlBackend* sdl = sdl_module();
    if (!sdl) {
        *why = native_why +
               "No X display answers, and the SDL backend for other window systems could not be "
               "loaded: " +
               sdl_failure + ".";
        return false;
    }
    if (!sdl->open(left, top, title, close_ends_process, why)) {
        *why = native_why + *why;
        return false;
    }
    way.store(Way::sdl);
    return true;
}

void backend_error_box(const char* title, const char* text) {
    if (const SdlBackend* sdl = sdl_module()) return sdl->error_box(title, text);
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", title, text);
}

// A real window's picks wait for the user's press: nothing to do before they wait.
void backend_before_wait(int) {}

void backend_picture_changed() {
    switch (way.load(std::memory_order_acquire)) {
    case Way::x11:
        return x11_picture_changed();
    case Way::wayland:
        return wayland_module()->picture_changed();
    case Way::sdl:
        return sdl_module()->picture_changed();
    case Way::none:
        return;
    }
}
