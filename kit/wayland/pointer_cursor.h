// The arrow over the picture: on Wayland a client shows its own pointer image over its surfaces,
// and a surface that sets none leaves whatever image came before, or none at all.
#pragma once
#include <cstdint>

struct wl_compositor;
struct wl_cursor;
struct wl_pointer;
struct wl_shm;
struct wl_surface;

struct PointerCursor {
    wl_compositor* compositor = nullptr; // what the arrow is made with, once the globals are bound
    wl_shm* shm = nullptr;
    bool loaded = false; // the theme was looked for
    wl_cursor* arrow = nullptr;
    wl_surface* image = nullptr; // null: the compositor's image stays
};

// On the pointer's entry into the picture's surface: shows the theme's arrow. The theme is
// loaded at the first entry (XCURSOR_THEME, XCURSOR_SIZE; libwayland-cursor's own arrow where
// no theme is installed).
void pointer_cursor_show(PointerCursor& c, wl_pointer* pointer, std::uint32_t serial);
