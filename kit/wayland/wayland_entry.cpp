// The Wayland module's one entry (kit/modules.h): the program's calls in, the backend's table out.
#include "kit/modules.h"
#include "kit/wayland/wayland_window.h"

const VelmoraBackend* velmora_wayland_entry(unsigned version, const VelmoraCore* core) {
    if (version != VELMORA_MODULE_VERSION || !core) return nullptr;
    wayland_use_core(*core);
    static const VelmoraBackend table = {"Wayland", wayland_can_serve, wayland_open,
                                         wayland_present, nullptr};
    return &table;
}
