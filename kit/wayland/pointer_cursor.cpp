// The theme's arrow in a surface of its own, set as the pointer's image on each entry.
#include "kit/wayland/pointer_cursor.h"

#include <wayland-client.h>
#include <wayland-cursor.h>

#include <cstdlib>

namespace {

// Unset, "abc", -5 and 300 all give 24, while 48 stays 48.
int theme_size() {
    const char* size = std::getenv("XCURSOR_SIZE");
    const int n = size ? std::atoi(size) : 0;
    return n > 0 && n <= 256 ? n : 24;
}

void load(PointerCursor& c) {
    c.loaded = true;
    if (!c.compositor || !c.shm) return;
    wl_cursor_theme* theme =
        wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), theme_size(), c.shm);
    if (!theme) return;
    c.arrow = wl_cursor_theme_get_cursor(theme, "left_ptr");
    if (!c.arrow) c.arrow = wl_cursor_theme_get_cursor(theme, "default");
    if (c.arrow && c.arrow->image_count > 0) c.image = wl_compositor_create_surface(c.compositor);
}

} // namespace

void pointer_cursor_show(PointerCursor& c, wl_pointer* pointer, std::uint32_t serial) {
    if (!c.loaded) load(c);
    if (!c.image) return;
    wl_cursor_image* frame = c.arrow->images[0];
    wl_buffer* buffer = wl_cursor_image_get_buffer(frame);
    if (!buffer) return;
    wl_pointer_set_cursor(pointer, serial, c.image, int(frame->hotspot_x), int(frame->hotspot_y));
    wl_surface_attach(c.image, buffer, 0, 0);
    wl_surface_damage_buffer(c.image, 0, 0, int(frame->width), int(frame->height));
    wl_surface_commit(c.image);
}
