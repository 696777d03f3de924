// The Wayland window's operations, as the module exports them.
#include "kit/wayland/wayland_module.h"

#include "kit/wayland/wayland_window.h"

extern "C" {
extern const WaylandBackend velmora_wayland_backend;
const WaylandBackend velmora_wayland_backend = {wayland_open, wayland_picture_changed};
}
