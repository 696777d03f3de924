// The theme's arrow in a surface of its own, set as the pointer's image on each entry.
#include "kit/wayland/pointer_cursor.h"

#include <wayland-client.h>
#include <wayland-cursor.h>

#include <cstdlib>

namespace {

// Setup stores the two globals, and the first show builds the arrow and its surface from them, so
// setup must come first.
wl_compositor* compositor = nullptr;
wl_shm* shm = nullptr;
bool loaded = false;
wl_cursor* arrow = nullptr;
wl_surface* image = nullptr;

// Unset, "abc", -5 and 300 all give 24, while 48 stays 48.
int theme_size() {
    const char* size = std::getenv("XCURSOR_SIZE");
    const int n = size ? std::atoi(size) : 0;
    return n > 0 && n <= 256 ? n : 24;
}

// Marked loaded before anything can fail, so a failed load is not tried again.
void load() {
    loaded = true;
    if (!compositor || !shm) return;
    wl_cursor_theme* theme = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), theme_size(), shm);
    if (!theme) return;
    arrow = wl_cursor_theme_get_cursor(theme, "left_ptr");
    if (!arrow) arrow = wl_cursor_theme_get_cursor(theme, "default");
    // A non-null image thus guarantees an arrow with a first frame, which show reads unchecked.
    if (arrow && arrow->image_count > 0) image = wl_compositor_create_surface(compositor);
}

} // namespace

void pointer_cursor_setup(wl_compositor* c, wl_shm* s) {
    compositor = c;
    shm = s;
}

void pointer_cursor_show(wl_pointer* pointer, std::uint32_t serial) {
    if (!loaded) load();
    if (!image) return; // the compositor's image stays
    wl_cursor_image* frame = arrow->images[0];
    // The buffer belongs to the cursor theme, so it is not destroyed here.
    wl_buffer* buffer = wl_cursor_image_get_buffer(frame);
    if (!buffer) return;
    wl_pointer_set_cursor(pointer, serial, image, int(frame->hotspot_x), int(frame->hotspot_y));
    wl_surface_attach(image, buffer, 0, 0);
    wl_surface_damage_buffer(image, 0, 0, int(frame->width), int(frame->height));
    wl_surface_commit(image);
}
