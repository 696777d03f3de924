// The SDL backend's operations, as the module exports them.
#include "kit/sdl/window_sdl_module.h"

#include "kit/backend.h"

extern "C" {
extern const SdlBackend velmora_sdl_backend;
const SdlBackend velmora_sdl_backend = {backend_open, backend_error_box, backend_picture_changed};
}
