// The program's backends, in the order initwindow tries them: the X11 window, linked in; then the
// kit's own Wayland window and SDL's window, each a module (kit/modules.h) loaded at the first
// look where its window system may be at hand, and reached through a small table of the core's
// that forwards to the module's own. A module that is tried and cannot be loaded is a fault of
// the installation: one line on stderr says so, whatever window serves instead.
#include <cstdio>
#include <string>

#include "kit/backend.h"
#include "kit/module_core.h"
#include "kit/module_table.h"
#include "kit/program_backends.h"
#include "kit/wayland_socket.h"

extern "C" const VelmoraBackend velmora_x11_backend; // kit/x11

namespace {

struct Loaded {
    const VelmoraBackend* table = nullptr;
    std::string failure;
};

Loaded load_wayland() {
    Loaded l;
    l.table = module_table(velmora_wayland_entry, &l.failure, kit_module_core());
    return l;
}

Loaded load_sdl() {
    Loaded l;
    l.table = module_table(velmora_sdl_entry, &l.failure, kit_module_core());
    return l;
}

int wayland_may_serve() {
    return wayland_socket_named() ? 1 : 0;
}

int always() {
    return 1;
}

// The list's table for a module: Load() at the first call, once. Until then the list cannot
// know whether the module has an error box; once loaded, its own error_box is left only where
// the module's table has one.
template <Loaded (*Load)(), int (*MayServe)(), VelmoraBackend* Listed> struct Forwarded {
    static const Loaded& module() {
        static const Loaded loaded = [] {
            Loaded l = Load();
            if (!l.table || !l.table->error_box) Listed->error_box = nullptr;
            if (!l.table) {
                std::fflush(stdout); // the console's texts come first
                std::fprintf(stderr, "The %s window's module could not be loaded: %s\n",
                             Listed->name, l.failure.c_str());
            }
            return l;
        }();
        return loaded;
    }
    // Where its window system is not at hand the module is not even loaded. One that cannot be
    // loaded is tried, so that its open says why.
    static int can_serve() {
        if (!MayServe()) return 0;
        const Loaded& m = module();
        return !m.table || !m.table->can_serve || m.table->can_serve();
    }
    static int open(int left, int top, const char* title, int close_ends_process, char* why,
                    size_t why_size) {
        const Loaded& m = module();
        if (m.table) return m.table->open(left, top, title, close_ends_process, why, why_size);
        std::snprintf(why, why_size, "its module could not be loaded: %s", m.failure.c_str());
        return 0;
    }
    static void present() {
        const Loaded& m = module();
        if (m.table && m.table->present) m.table->present();
    }
    static void error_box(const char* title, const char* text) {
        const Loaded& m = module();
        if (m.table && m.table->error_box) m.table->error_box(title, text);
    }
    static constexpr VelmoraBackend table(const char* name) {
        return {name, can_serve, open, present, error_box};
    }
};

extern VelmoraBackend wayland_listed;
extern VelmoraBackend sdl_listed;
using WaylandModule = Forwarded<load_wayland, wayland_may_serve, &wayland_listed>;
using SdlModule = Forwarded<load_sdl, always, &sdl_listed>;
constinit VelmoraBackend wayland_listed = WaylandModule::table("Wayland");
constinit VelmoraBackend sdl_listed = SdlModule::table("SDL");

const VelmoraBackend* const LIST[] = {&velmora_x11_backend, &wayland_listed, &sdl_listed};

} // namespace

const VelmoraBackend* const* program_backends(size_t* count) {
    *count = sizeof LIST / sizeof LIST[0];
    return LIST;
}

void use_program_backends() {
    size_t count = 0;
    const VelmoraBackend* const* list = program_backends(&count);
    kit_use_backends(list, count);
}
