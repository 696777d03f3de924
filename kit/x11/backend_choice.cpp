// The program's backend seam: plain X11 wherever an X display answers; elsewhere the SDL
// backend, loaded from its module only then. Error boxes are SDL's, so the module is loaded for
// the first box as well.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <string>

#include "kit/backend.h"
#include "kit/sdl/window_sdl_module.h"
#include "kit/x11/x11_window.h"

namespace {

enum class Way { none, x11, sdl };
std::atomic<Way> way{Way::none};
std::string module_failure;

// Beside the program in the build tree, under the library directory once installed.
std::string program_dir() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    std::string p(path, std::size_t(n));
    const auto slash = p.rfind('/');
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

const SdlBackend* load_module() {
    const std::string dir = program_dir();
    for (const std::string& path :
         {dir + "/velmora-sdl.so", dir + "/" VELMORA_MODULE_DIR "/velmora-sdl.so"}) {
        void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            if (!module_failure.empty()) module_failure += "; ";
            module_failure += dlerror();
            continue;
        }
        if (auto* b = static_cast<const SdlBackend*>(dlsym(h, VELMORA_SDL_BACKEND))) return b;
        module_failure = path + ": no " VELMORA_SDL_BACKEND;
        dlclose(h);
    }
    return nullptr;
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
