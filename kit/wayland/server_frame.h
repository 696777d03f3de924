// The window's toplevel where the compositor draws its frame itself (xdg-decoration, as sway and
// KDE offer it): plain xdg-shell, with no libdecor and none of its plugin's drawing libraries.
// Window thread only.
#pragma once
#include <cstdint>

struct wl_display;
struct wl_registry;
struct wl_surface;
struct xdg_wm_base;
struct xdg_surface;
struct xdg_toplevel;
struct zxdg_decoration_manager_v1;
struct zxdg_toplevel_decoration_v1;

// What the window is told of the toplevel, with the context it gave.
struct ServerFrameCalls {
    void* context = nullptr;
    void (*configured)(void* context) = nullptr; // the first configure, and each after it
    void (*close)(void* context) = nullptr;      // the compositor's close
};

struct ServerFrame {
    wl_registry* registry = nullptr;
    std::uint32_t shell_name = 0, decoration_name = 0; // from the registry's announcements
    xdg_wm_base* shell = nullptr;
    zxdg_decoration_manager_v1* decorations = nullptr;
    xdg_surface* surface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    zxdg_toplevel_decoration_v1* decoration = nullptr;
    std::uint32_t mode = 0; // the decoration's mode, as last configured
    bool configured = false, refused = false;
    ServerFrameCalls calls;
};

// From the registry's announcements: remembers xdg_wm_base and the decoration manager.
void server_frame_global(ServerFrame& f, wl_registry* registry, std::uint32_t name,
                         const char* interface);
bool server_frame_offered(const ServerFrame& f); // both were announced

enum class ServerFrameOutcome {
    shown,   // configured: the surface's first buffer may go
    refused, // the compositor would have the client draw the frame; nothing is left of it
    lost,    // the connection failed
};
// Gives the surface its toplevel: titled, app id "velmora", fixed at the picture's size, framed
// by the compositor. Waits for the first configure.
ServerFrameOutcome server_frame_make(ServerFrame& f, wl_display* display, wl_surface* surface,
                                     const char* title, ServerFrameCalls calls);
void server_frame_drop(ServerFrame& f); // what was made goes, the globals too
