// A seat's pointer and keyboard on the kit's window: what they do goes to the core as input
// calls, in picture pixels; the core's answer says whether the menu must be shown anew.
// Window thread only.
#pragma once
#include <cstdint>

struct WaylandWindow;
struct wl_keyboard;
struct wl_pointer;
struct wl_registry;
struct wl_seat;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

struct Seat {
    WaylandWindow* window = nullptr;
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    bool over_picture = false; // the pointer is over the picture's surface
    int x = 0, y = 0;          // its place there, in picture pixels
    xkb_context* xkb = nullptr;
    int keymap_fd = -1; // the compositor's keymap, not compiled yet
    std::uint32_t keymap_size = 0;
    xkb_keymap* keymap = nullptr;
    xkb_state* keys = nullptr;
    std::uint32_t mods[4] = {}; // depressed, latched, locked, group: the last the seat sent
};

// Binds the seat announced as global `name`; its pointer and keyboard serve the window's
// picture surface (others, such as the frame's, are not the picture).
void seat_input_bind(WaylandWindow& w, wl_registry* registry, std::uint32_t name,
                     std::uint32_t version);
