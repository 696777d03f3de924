// The X11 window's state, all of it in one place: the connection and its lock, the window, the
// picture's image, the menu's popup, the keys down, the window thread's wake-up and the merging
// of puts. One of it, made at the opening and never destroyed (the window thread serves until
// the process ends).
#pragma once
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <mutex>

#include "kit/window_thread.h"
#include "kit/x11/x11_image.h"

// Something a window manager may offer the window the keyboard for at once (WM_TAKE_FOCUS): the
// server's time of it, and when the window saw it, on its own clock.
struct X11Moment {
    Time time = CurrentTime;
    std::chrono::steady_clock::time_point seen{};
};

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
    Atom protocols = None, delete_window = None, take_focus = None, wm_state = None;
    Atom icccm_state = None; // WM_STATE, which shading and iconifying change
    X11Image image;
    X11MenuPopup popup;
    // Where the pointer was last told to be, on the root: by a motion or a button.
    int pointer_root_x = 0, pointer_root_y = 0;
    Cursor arrow = None;      // the theme's, once the pointer first came over (x11_cursor.h)
    bool keys_down[256] = {}; // a press of a key already down is its repeat
    // Just before the window was mapped, and the last press in the drawing area: an offer of
    // the keyboard for either is declined, but on XWayland, where the compositor has the say.
    X11Moment shown, last_press;
    bool on_xwayland = false;
    WakeUp wake;
    // Every Xlib call on the connection after the opening holds it: the window thread, and the
    // drawing threads putting what they drew.
    std::mutex lock;
    // Under lock: when the last put of drawing went, and whether drawing since waits for the
    // frame's end. The latter is also read without the lock, by drawing that the put to come
    // will show anyway.
    std::chrono::steady_clock::time_point last_put{};
    std::atomic<bool> deferred{false};
};
