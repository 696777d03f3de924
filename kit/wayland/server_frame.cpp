// The toplevel on xdg-shell, decorated by the compositor: the picture's surface is the whole
// window, fixed at 640 x 480; a maximised or fullscreen state is undone.
#include "kit/wayland/server_frame.h"

#include <wayland-client.h>

#include <cstring>

#include "kit/picture.h"
#include "kit/wayland/xdg-decoration-unstable-v1-client-protocol.h"
#include "kit/wayland/xdg-shell-client-protocol.h"

namespace {

void ping(void*, xdg_wm_base* shell, std::uint32_t serial) {
    xdg_wm_base_pong(shell, serial);
}
const xdg_wm_base_listener shell_listener = {ping};

void decoration_configure(void* data, zxdg_toplevel_decoration_v1*, std::uint32_t mode) {
    static_cast<ServerFrame*>(data)->mode = mode;
}
const zxdg_toplevel_decoration_v1_listener decoration_listener = {decoration_configure};

// The decoration's mode comes before the surface's first configure: a compositor that would
// have the client draw the frame is found before anything is shown.
void surface_configure(void* data, xdg_surface* surface, std::uint32_t serial) {
    ServerFrame& f = *static_cast<ServerFrame*>(data);
    xdg_surface_ack_configure(surface, serial);
    if (!f.configured && f.mode != ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE) {
        f.refused = true;
        return;
    }
    f.configured = true;
    f.calls.configured(f.calls.context);
}
const xdg_surface_listener surface_listener = {surface_configure};

void toplevel_configure(void*, xdg_toplevel* toplevel, std::int32_t, std::int32_t,
                        wl_array* states) {
    const auto* state = static_cast<const std::uint32_t*>(states->data);
    for (std::size_t i = 0; i < states->size / sizeof *state; ++i) {
        if (state[i] == XDG_TOPLEVEL_STATE_FULLSCREEN) xdg_toplevel_unset_fullscreen(toplevel);
        if (state[i] == XDG_TOPLEVEL_STATE_MAXIMIZED) xdg_toplevel_unset_maximized(toplevel);
    }
}
void toplevel_close(void* data, xdg_toplevel*) {
    const ServerFrame& f = *static_cast<ServerFrame*>(data);
    f.calls.close(f.calls.context);
}
// Bound at version 1: the events of later versions never come.
const xdg_toplevel_listener toplevel_listener = [] {
    xdg_toplevel_listener l{};
    l.configure = toplevel_configure;
    l.close = toplevel_close;
    return l;
}();

} // namespace

void server_frame_global(ServerFrame& f, wl_registry* registry, std::uint32_t name,
                         const char* interface) {
    f.registry = registry;
    if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) f.shell_name = name;
    if (std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0)
        f.decoration_name = name;
}

bool server_frame_offered(const ServerFrame& f) {
    return f.shell_name != 0 && f.decoration_name != 0;
}

ServerFrameOutcome server_frame_make(ServerFrame& f, wl_display* display, wl_surface* surface,
                                     const char* title, ServerFrameCalls calls) {
    f.calls = calls;
    f.shell = static_cast<xdg_wm_base*>(
        wl_registry_bind(f.registry, f.shell_name, &xdg_wm_base_interface, 1));
    xdg_wm_base_add_listener(f.shell, &shell_listener, &f);
    f.decorations = static_cast<zxdg_decoration_manager_v1*>(
        wl_registry_bind(f.registry, f.decoration_name, &zxdg_decoration_manager_v1_interface, 1));
    f.surface = xdg_wm_base_get_xdg_surface(f.shell, surface);
    xdg_surface_add_listener(f.surface, &surface_listener, &f);
    f.toplevel = xdg_surface_get_toplevel(f.surface);
    xdg_toplevel_add_listener(f.toplevel, &toplevel_listener, &f);
    xdg_toplevel_set_title(f.toplevel, title);
    xdg_toplevel_set_app_id(f.toplevel, "velmora");
    xdg_toplevel_set_min_size(f.toplevel, PICTURE_W, PICTURE_H);
    xdg_toplevel_set_max_size(f.toplevel, PICTURE_W, PICTURE_H);
    f.decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(f.decorations, f.toplevel);
    zxdg_toplevel_decoration_v1_add_listener(f.decoration, &decoration_listener, &f);
    zxdg_toplevel_decoration_v1_set_mode(f.decoration,
                                         ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    wl_surface_commit(surface);
    while (!f.configured && !f.refused)
        if (wl_display_dispatch(display) < 0) return ServerFrameOutcome::lost;
    if (!f.refused) return ServerFrameOutcome::shown;
    // The surface is given back without a role object, for libdecor to make its own.
    server_frame_drop(f);
    return ServerFrameOutcome::refused;
}

void server_frame_drop(ServerFrame& f) {
    if (f.decoration) zxdg_toplevel_decoration_v1_destroy(f.decoration);
    if (f.toplevel) xdg_toplevel_destroy(f.toplevel);
    if (f.surface) xdg_surface_destroy(f.surface);
    if (f.decorations) zxdg_decoration_manager_v1_destroy(f.decorations);
    if (f.shell) xdg_wm_base_destroy(f.shell);
    f = ServerFrame{};
}
