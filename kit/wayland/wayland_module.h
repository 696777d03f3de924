// The kit's own Wayland window as a module of its own (velmora-wayland.so), loaded only where no
// X display is given: it links Wayland's libraries and not SDL2's, so a Wayland-only session
// starts without loading SDL. The program's core calls it through this one table.
#pragma once
#include <string>

struct WaylandBackend {
    // As wayland_open: false with *why empty when no Wayland display answered.
    bool (*open)(const char* title, bool close_ends_process, std::string* why);
    void (*picture_changed)();
};

// The module's one exported name.
#define VELMORA_WAYLAND_BACKEND "velmora_wayland_backend"
