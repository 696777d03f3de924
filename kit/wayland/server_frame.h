// The window's toplevel where the compositor draws its frame itself (xdg-decoration, as sway and
// KDE offer it): plain xdg-shell, with no libdecor and none of its plugin's drawing libraries.
// Window thread only.
#pragma once
#include <cstdint>

struct wl_display;
struct wl_registry;
struct wl_surface;

// From the registry's announcements: remembers xdg_wm_base and the decoration manager.
void server_frame_global(wl_registry* registry, std::uint32_t name, const char* interface,
                         std::uint32_t version);
bool server_frame_offered(); // both were announced

enum class ServerFrame {
    shown,   // configured: the surface's first buffer may go
    refused, // the compositor would have the client draw the frame; nothing is left of it
    lost,    // the connection failed
};
struct ServerFrameCalls {
    void (*configured)(); // the first configure, and each after it
    void (*close)();      // the compositor's close
};
// Gives the surface its toplevel: titled, app id "velmora", fixed at the picture's size, framed
// by the compositor. Waits for the first configure.
ServerFrame server_frame_make(wl_display* display, wl_surface* surface, const char* title,
                              ServerFrameCalls calls);
void server_frame_drop(); // what was made goes, the globals too
