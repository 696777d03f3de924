// The Wayland window's one state: what the window thread serves, and the little the main thread
// shares with it (the wake-up and the repaint flag). Made once and never destroyed: the window
// thread goes on serving while exit's destructors run.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/opening.h"
#include "kit/wayland/pointer_cursor.h"
#include "kit/wayland/seat_input.h"
#include "kit/wayland/server_frame.h"
#include "kit/wayland/shm_picture.h"
#include "kit/window_thread.h"

struct VelmoraCore;
struct libdecor;
struct libdecor_frame;
struct wl_compositor;
struct wl_display;
struct wl_output;
struct wl_registry;
struct wl_shm;
struct wl_surface;

struct WaylandOutput {
    wl_output* output = nullptr;
    std::uint32_t name = 0;
    int scale = 1;
    bool showing = false; // the window is on it
};

struct WaylandWindow {
    const VelmoraCore* core = nullptr; // the program's, from the module's entry

    // Set before the window thread starts.
    std::string title;
    bool close_ends_process = true;
    Opening opening;
    // Shared with the main thread: drawing sets the flag and signals the wake-up once.
    WakeUp wake;
    std::atomic<bool> repaint_pending{false};

    // The window thread's alone.
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    bool shell = false; // the compositor offers xdg-shell, which libdecor's frame is made on
    std::vector<WaylandOutput*> outputs;
    std::vector<Seat*> seats;
    wl_surface* surface = nullptr; // the picture's
    libdecor* decor = nullptr;
    libdecor_frame* frame = nullptr;
    bool configured = false;
    int own_scale = 0;   // VELMORA_SCALE's, read once at the opening; 0 where it sets none
    std::string trouble; // what libdecor or the picture's memory said went wrong
    ShmPicture picture;
    ServerFrame server_frame;
    PointerCursor cursor;
};
