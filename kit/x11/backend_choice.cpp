// The program's backend seam: plain X11 wherever an X display answers; elsewhere the SDL
// backend, loaded from its module only then. Error boxes are SDL's, so the module is loaded for
// the first box as well.
#include <atomic>
#include <cstdio>
#include <string>

#include "kit/backend.h"
#include "kit/sdl/window_sdl_module.h"
#include "kit/x11/x11_window.h"
#include "sys/program_module.h"

namespace {

enum class Way { none, x11, sdl };
std::atomic<Way> way{Way::none};
std::string module_failure;

const SdlBackend* load_module() {
    return static_cast<const SdlBackend*>(
        program_module_symbol("velmora-sdl.so", VELMORA_SDL_BACKEND, &module_failure));
}

const SdlBackend* sdl_module() {
    static const SdlBackend* const module = load_module();
    return module;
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
    const SdlBackend* sdl = sdl_module();
    if (!sdl) {
        *why = "No X display answers, and the SDL backend for other window systems could not be "
               "loaded: " +
               module_failure + ".";
        return false;
    }
    if (!sdl->open(left, top, title, close_ends_process, why)) return false;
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
    case Way::sdl:
        return sdl_module()->picture_changed();
    case Way::none:
        return;
    }
}
