// The arrow over the picture: on Wayland a client shows its own pointer image over its surfaces,
// and a surface that sets none leaves whatever image came before, or none at all.
#pragma once
#include <cstdint>

struct wl_compositor;
struct wl_pointer;
struct wl_shm;

// What the arrow is made with, once the globals are bound.
void pointer_cursor_setup(wl_compositor* compositor, wl_shm* shm);
// On the pointer's entry into the picture's surface: shows the theme's arrow. The theme is
// loaded at the first entry (XCURSOR_THEME, XCURSOR_SIZE; libwayland-cursor's own arrow where
// no theme is installed).
void pointer_cursor_show(wl_pointer* pointer, std::uint32_t serial);
