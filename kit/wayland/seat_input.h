// A seat's pointer and keyboard on the kit's window: button presses with their own surface
// coordinates go to the core as reports, and Ctrl+S keeps the picture. Window thread only.
#pragma once
#include <cstdint>

struct wl_registry;
struct wl_surface;

// Binds the seat announced as global `name`; its pointer and keyboard serve `window`, the
// surface that shows the picture (others, such as the frame's, are not the picture).
void seat_input_bind(wl_registry* registry, std::uint32_t name, std::uint32_t version,
                     wl_surface* const* window);
