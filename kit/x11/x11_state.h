// The X11 window's state, all of it in one place: the connection and its lock, the window, the
// picture's image, the menu's popup, the keys down, the window thread's wake-up and the merging
// of puts. One of it, made at the opening and never destroyed (the window thread serves until
// the process ends).
#pragma once
#include <X11/Xlib.h>

#include <chrono>
#include <mutex>

#include "kit/window_thread.h"
#include "kit/x11/x11_image.h"

// The picture menu's popup window over the picture (kit/x11/x11_menu_popup.h).
struct X11MenuPopup {
    Window win = None;
    bool grabbed = false;           // it holds the pointer
    bool guarded = false;           // a stop lets go of what it holds (sys/stop_guard.h)
    int origin_x = 0, origin_y = 0; // the picture's corner on the root at the last opening
};

struct X11State {
    Display* dpy = nullptr;
    Window win = None;
    int zoom = 1;
    bool close_ends_process = true;
    Atom protocols = None, delete_window = None, wm_state = None;
    Atom icccm_state = None; // WM_STATE, which shading and iconifying change
    X11Image image;
    X11MenuPopup popup;
    Cursor arrow = None;      // the theme's, once the pointer first came over (x11_cursor.h)
    bool keys_down[256] = {}; // a press of a key already down is its repeat
    WakeUp wake;
    // Every Xlib call on the connection after the opening holds it: the window thread, and the
    // drawing threads putting what they drew.
    std::mutex lock;
    // Under lock: when the last put of drawing went, and whether drawing since waits for the
    // frame's end.
    std::chrono::steady_clock::time_point last_put{};
    bool deferred = false;
};
