// The bare Wayland floor: the least a client does for the editor's window on a compositor. An
// xdg-shell toplevel of 640 x 480 with one black wl_shm buffer and no frame; it prints "ready"
// once the buffer is committed and "press X Y" for each left press, and ends when its standard
// input ends.
#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>

#include "kit/wayland/xdg-shell-client-protocol.h"

namespace {

// The four globals stay null until global binds them during main's first roundtrip, so one still
// null afterwards was not advertised by the compositor.
wl_compositor* compositor;
wl_shm* shm;
xdg_wm_base* shell;
wl_seat* seat;
wl_surface* surface;
// Set by the first surface configure; main attaches no buffer before then.
bool configured;
// Button events carry no position, so enter and motion keep the latest one here for button to
// print.
int px, py;

// Called for each advertised interface. Version 4 of wl_compositor brings
// wl_surface_damage_buffer, which main uses; at seat version 1 the pointer sends nothing beyond
// the five events in pointer_listener.
void global(void*, wl_registry* r, uint32_t name, const char* iface, uint32_t) {
    if (!std::strcmp(iface, wl_compositor_interface.name))
        compositor =
            static_cast<wl_compositor*>(wl_registry_bind(r, name, &wl_compositor_interface, 4));
    else if (!std::strcmp(iface, wl_shm_interface.name))
        shm = static_cast<wl_shm*>(wl_registry_bind(r, name, &wl_shm_interface, 1));
    else if (!std::strcmp(iface, xdg_wm_base_interface.name))
        shell = static_cast<xdg_wm_base*>(wl_registry_bind(r, name, &xdg_wm_base_interface, 1));
    else if (!std::strcmp(iface, wl_seat_interface.name))
        seat = static_cast<wl_seat*>(wl_registry_bind(r, name, &wl_seat_interface, 1));
}
void global_remove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registry_listener = {global, global_remove};

// The pong must return the ping's own serial, or the compositor may treat the window as
// unresponsive.
void ping(void*, xdg_wm_base* b, uint32_t serial) {
    xdg_wm_base_pong(b, serial);
}
const xdg_wm_base_listener shell_listener = {ping};

void surface_configure(void*, xdg_surface* s, uint32_t serial) {
    // xdg-shell wants the configure acknowledged before the commit that answers it, here the one
    // with the buffer.
    xdg_surface_ack_configure(s, serial);
    configured = true;
}
const xdg_surface_listener xdg_listener = {surface_configure};
void top_configure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {}
void top_close(void*, xdg_toplevel*) {}
const xdg_toplevel_listener top_listener = {top_configure, top_close};

// Gives a position before any motion, so a press right after entry prints the right place.
// Coordinates are in 1/256 pixel: 2688 is 10.5 and becomes 10.
void enter(void*, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t x, wl_fixed_t y) {
    px = wl_fixed_to_int(x), py = wl_fixed_to_int(y);
}
void leave(void*, wl_pointer*, uint32_t, wl_surface*) {}
void motion(void*, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    px = wl_fixed_to_int(x), py = wl_fixed_to_int(y);
}
void button(void*, wl_pointer*, uint32_t, uint32_t, uint32_t b, uint32_t state) {
    if (b == BTN_LEFT && state == WL_POINTER_BUTTON_STATE_PRESSED) {
        std::printf("press %d %d\n", px, py);
        std::fflush(stdout);
    }
}
void axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
const wl_pointer_listener pointer_listener = {enter, leave, motion, button, axis};

} // namespace

int main() {
    wl_display* d = wl_display_connect(nullptr);
    if (!d) return std::fprintf(stderr, "wl_shm_floor: no Wayland display\n"), 2;
    wl_registry_add_listener(wl_display_get_registry(d), &registry_listener, nullptr);
    // Returns once the server has answered the registry request, so every global it advertised has
    // passed through global.
    wl_display_roundtrip(d);
    if (!compositor || !shm || !shell || !seat) return 2;
    xdg_wm_base_add_listener(shell, &shell_listener, nullptr);
    wl_pointer_add_listener(wl_seat_get_pointer(seat), &pointer_listener, nullptr);
    surface = wl_compositor_create_surface(compositor);
    xdg_surface* xs = xdg_wm_base_get_xdg_surface(shell, surface);
    xdg_surface_add_listener(xs, &xdg_listener, nullptr);
    xdg_toplevel* top = xdg_surface_get_toplevel(xs);
    xdg_toplevel_add_listener(top, &top_listener, nullptr);
    xdg_toplevel_set_title(top, "Windows BGI");
    // Equal minimum and maximum ask for a window that cannot be resized.
    xdg_toplevel_set_min_size(top, 640, 480);
    xdg_toplevel_set_max_size(top, 640, 480);
    // This first commit carries no buffer on purpose: it asks for the configure, and attaching a
    // buffer earlier is a protocol error.
    wl_surface_commit(surface);
    while (!configured && wl_display_dispatch(d) >= 0) {
    }
    // 640 * 480 * 4 is 1228800 bytes. ftruncate extends the file with zeros, and zero is black in
    // XRGB8888, so the memory is never mapped or painted.
    const int size = 640 * 480 * 4, fd = memfd_create("floor", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0) return 2;
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    wl_buffer* b = wl_shm_pool_create_buffer(pool, 0, 640, 480, 640 * 4, WL_SHM_FORMAT_XRGB8888);
    wl_surface_attach(surface, b, 0, 0);
    wl_surface_damage_buffer(surface, 0, 0, 640, 480);
    wl_surface_commit(surface);
    // Requests sit in the client's buffer until flushed; "ready" must not come before they are
    // sent.
    wl_display_flush(d);
    std::printf("ready\n");
    std::fflush(stdout);
    pollfd fds[2] = {{wl_display_get_fd(d), POLLIN, 0}, {0, POLLIN, 0}};
    for (;;) {
        // Events already read into the queue do not make the descriptor readable, so they are
        // dispatched before poll can sleep on them; the flush then sends any pong they caused.
        wl_display_dispatch_pending(d);
        wl_display_flush(d);
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[0].revents && wl_display_dispatch(d) < 0) return 1;
        char buf[256];
        // What is typed is discarded; only end of input or a read error ends the program.
        if (fds[1].revents && read(0, buf, sizeof buf) <= 0) return 0;
    }
}
