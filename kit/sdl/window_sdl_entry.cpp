// The SDL module's one entry (kit/modules.h): the program's calls in, the backend's table out.
#include "kit/modules.h"
#include "kit/sdl/window_sdl.h"

const VelmoraBackend* velmora_sdl_entry(unsigned version, const VelmoraCore* core) {
    if (version != VELMORA_MODULE_VERSION || !core) return nullptr;
    sdl_use_core(*core);
    static const VelmoraBackend table = {"SDL", sdl_can_serve, sdl_open, sdl_present,
                                         sdl_error_box};
    return &table;
}
