// The toplevel on xdg-shell, decorated by the compositor: the picture's surface is the whole
// window, fixed at 640 x 480; a maximised or fullscreen state is undone.
#include "kit/wayland/server_frame.h"

#include <wayland-client.h>

#include <cstring>

#include "kit/picture.h"
#include "kit/wayland/xdg-decoration-unstable-v1-client-protocol.h"
#include "kit/wayland/xdg-shell-client-protocol.h"

namespace {

struct Made {
    wl_registry* registry = nullptr;
    std::uint32_t shell_name = 0, decoration_name = 0;
    xdg_wm_base* shell = nullptr;
    zxdg_decoration_manager_v1* decorations = nullptr;
    xdg_surface* surface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    zxdg_toplevel_decoration_v1* decoration = nullptr;
    std::uint32_t mode = 0; // the decoration's mode, as last configured
    bool configured = false, refused = false;
    ServerFrameCalls calls{};
};
Made& m = *new Made; // never destroyed, like the rest of the window thread's state

void ping(void*, xdg_wm_base* shell, std::uint32_t serial) {
    xdg_wm_base_pong(shell, serial);
}
const xdg_wm_base_listener shell_listener = {ping};

void decoration_configure(void*, zxdg_toplevel_decoration_v1*, std::uint32_t mode) {
    m.mode = mode;
}
const zxdg_toplevel_decoration_v1_listener decoration_listener = {decoration_configure};

// The decoration's mode comes before the surface's first configure: a compositor that would
// have the client draw the frame is found before anything is shown.
void surface_configure(void*, xdg_surface* surface, std::uint32_t serial) {
    xdg_surface_ack_configure(surface, serial);
    if (!m.configured && m.mode != ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE) {
        m.refused = true;
        return;
    }
    m.configured = true;
    m.calls.configured();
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
void toplevel_close(void*, xdg_toplevel*) {
    m.calls.close();
}
// Bound at version 1: the events of later versions never come.
const xdg_toplevel_listener toplevel_listener = [] {
    xdg_toplevel_listener l{};
    l.configure = toplevel_configure;
    l.close = toplevel_close;
    return l;
}();

void drop_window() {
    if (m.decoration) zxdg_toplevel_decoration_v1_destroy(m.decoration);
    if (m.toplevel) xdg_toplevel_destroy(m.toplevel);
    if (m.surface) xdg_surface_destroy(m.surface);
    m.decoration = nullptr;
    m.toplevel = nullptr;
    m.surface = nullptr;
}

} // namespace

void server_frame_global(wl_registry* registry, std::uint32_t name, const char* interface,
                         std::uint32_t) {
    m.registry = registry;
    if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) m.shell_name = name;
    if (std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0)
        m.decoration_name = name;
}

bool server_frame_offered() {
    return m.shell_name != 0 && m.decoration_name != 0;
}

ServerFrame server_frame_make(wl_display* display, wl_surface* surface, const char* title,
                              ServerFrameCalls calls) {
    m.calls = calls;
    m.shell = static_cast<xdg_wm_base*>(
        wl_registry_bind(m.registry, m.shell_name, &xdg_wm_base_interface, 1));
    xdg_wm_base_add_listener(m.shell, &shell_listener, nullptr);
    m.decorations = static_cast<zxdg_decoration_manager_v1*>(
        wl_registry_bind(m.registry, m.decoration_name, &zxdg_decoration_manager_v1_interface, 1));
    m.surface = xdg_wm_base_get_xdg_surface(m.shell, surface);
    xdg_surface_add_listener(m.surface, &surface_listener, nullptr);
    m.toplevel = xdg_surface_get_toplevel(m.surface);
    xdg_toplevel_add_listener(m.toplevel, &toplevel_listener, nullptr);
    xdg_toplevel_set_title(m.toplevel, title);
    xdg_toplevel_set_app_id(m.toplevel, "velmora");
    xdg_toplevel_set_min_size(m.toplevel, PICTURE_W, PICTURE_H);
    xdg_toplevel_set_max_size(m.toplevel, PICTURE_W, PICTURE_H);
    m.decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(m.decorations, m.toplevel);
    zxdg_toplevel_decoration_v1_add_listener(m.decoration, &decoration_listener, nullptr);
    zxdg_toplevel_decoration_v1_set_mode(m.decoration,
                                         ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    wl_surface_commit(surface);
    while (!m.configured && !m.refused)
        if (wl_display_dispatch(display) < 0) return ServerFrame::lost;
    if (!m.refused) return ServerFrame::shown;
    // The surface is given back without a role object, for libdecor to make its own.
    server_frame_drop();
    return ServerFrame::refused;
}

void server_frame_drop() {
    drop_window();
    if (m.decorations) zxdg_decoration_manager_v1_destroy(m.decorations);
    if (m.shell) xdg_wm_base_destroy(m.shell);
    m = Made{};
}
