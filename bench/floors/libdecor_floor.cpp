// The Wayland floor with libdecor's frame: the least a client does for a 640 x 480 window framed
// by libdecor, as the editor's window is on a compositor that does not draw frames (weston). One
// black wl_shm buffer, the title set before the frame is mapped; it prints "ready" once the
// buffer is committed, and ends when its standard input ends. Beside the bare wl_shm floor it
// shows what libdecor and its plugin cost alone.
#include <libdecor.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>

namespace {

wl_compositor* compositor;
wl_shm* shm;
wl_surface* surface;
wl_buffer* black;
bool configured;

void global(void*, wl_registry* r, uint32_t name, const char* iface, uint32_t) {
    if (!std::strcmp(iface, wl_compositor_interface.name))
        compositor =
            static_cast<wl_compositor*>(wl_registry_bind(r, name, &wl_compositor_interface, 4));
    else if (!std::strcmp(iface, wl_shm_interface.name))
        shm = static_cast<wl_shm*>(wl_registry_bind(r, name, &wl_shm_interface, 1));
}
void global_remove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registry_listener = {global, global_remove};

void decor_error(libdecor*, libdecor_error, const char*) {}
libdecor_interface decor_listener = {decor_error};

void configure(libdecor_frame* frame, libdecor_configuration* configuration, void*) {
    libdecor_state* state = libdecor_state_new(640, 480);
    libdecor_frame_commit(frame, state, configuration);
    libdecor_state_free(state);
    wl_surface_attach(surface, black, 0, 0);
    wl_surface_damage_buffer(surface, 0, 0, 640, 480);
    wl_surface_commit(surface);
    configured = true;
}
void frame_close(libdecor_frame*, void*) {}
void commit(libdecor_frame*, void*) {
    wl_surface_commit(surface);
}
void dismiss_popup(libdecor_frame*, const char*, void*) {}
libdecor_frame_interface frame_listener = {configure, frame_close, commit, dismiss_popup};

} // namespace

int main() {
    wl_display* d = wl_display_connect(nullptr);
    if (!d) return std::fprintf(stderr, "libdecor_floor: no Wayland display\n"), 2;
    wl_registry_add_listener(wl_display_get_registry(d), &registry_listener, nullptr);
    wl_display_roundtrip(d);
    if (!compositor || !shm) return 2;
    const int size = 640 * 480 * 4, fd = memfd_create("floor", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0) return 2;
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    black = wl_shm_pool_create_buffer(pool, 0, 640, 480, 640 * 4, WL_SHM_FORMAT_XRGB8888);
    surface = wl_compositor_create_surface(compositor);
    libdecor* decor = libdecor_new(d, &decor_listener);
    libdecor_frame* frame = libdecor_decorate(decor, surface, &frame_listener, nullptr);
    if (!frame) return 2;
    libdecor_frame_set_title(frame, "Windows BGI");
    libdecor_frame_set_min_content_size(frame, 640, 480);
    libdecor_frame_set_max_content_size(frame, 640, 480);
    libdecor_frame_map(frame);
    while (!configured && libdecor_dispatch(decor, -1) >= 0) {
    }
    wl_display_flush(d);
    std::printf("ready\n");
    std::fflush(stdout);
    pollfd fds[2] = {{wl_display_get_fd(d), POLLIN, 0}, {0, POLLIN, 0}};
    for (;;) {
        wl_display_dispatch_pending(d);
        wl_display_flush(d);
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[0].revents && wl_display_dispatch(d) < 0) return 1;
        char buf[256];
        if (fds[1].revents && read(0, buf, sizeof buf) <= 0) return 0;
    }
}
