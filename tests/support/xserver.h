// An X server of a test's own (Xvfb) and what a test does with it: find a window, read its
// place and size hints, move and press the pointer through XTest, grab pixels, close or hide it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "tests/support/shot.h"
#include "tests/support/xvfb.h"

// A rectangle of the screen, root-relative.
struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

// Starts an Xvfb of its own and connects to it; stops it when destroyed. No window manager runs
// there, so a window has no frame: its client corner is its outer corner.
class XServer {
  public:
    // Throws std::runtime_error when the server does not come up within a few seconds.
    explicit XServer(int width = 1024, int height = 768, int depth = 24);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& name() const { return server_.name(); } // ":N"
    std::string env() const { return server_.env(); }          // for a Child's environment
    Display* display() const { return dpy_; }
    Window root() const;

    // A viewable top-level window whose WM_NAME or _NET_WM_NAME is title; 0 on time-out.
    Window find_window(const std::string& title, int timeout_ms);
    // The window's WM_NAME ("" when it has none or the window is gone).
    std::string title(Window w);
    // Until the window's map state is viewable (or, with false, is not); false on time-out.
    bool wait_viewable(Window w, bool viewable, int timeout_ms);
    // The client area's root-relative place and size; all zero when the window is gone.
    Rect client_area(Window w);
    // True when WM_NORMAL_HINTS give a minimum size equal to the maximum size (fixed size);
    // that size is stored in *width and *height.
    bool fixed_size(Window w, int* width, int* height);

    // Real input through XTest, flushed to the server before returning.
    void move_pointer(int x, int y);
    void button(int number, bool down);       // 1 left, 2 middle, 3 right
    void click(int x, int y, int number = 1); // move there, press and release
    void focus(Window w);                     // the keyboard goes to this window
    void key(const char* keysym);             // press and release, e.g. "i", "Return"

    Shot grab(const Rect& area); // of the screen as shown
    // A window's own pixels, at its coordinates: under a compositing manager its off-screen
    // picture, whatever the manager shows of it.
    Shot grab_window(Window w, const Rect& area);
    std::uint32_t pixel(int x, int y);

    // The root's RESOURCE_MANAGER, as xrdb sets it ("Xft.dpi:\t192\n"), for clients that start
    // after.
    void set_resources(const std::string& resources);

    void close_request(Window w); // the window manager's WM_DELETE_WINDOW client message
    void unmap(Window w);
    void map(Window w);
    // A plain window of the test's own over a part of the screen, to cover another one.
    Window cover(const Rect& area, std::uint32_t rgb);
    void destroy(Window w);
    // Ends the server at once, as a crash or a dropped connection would; nothing above may be
    // used afterwards (the test's own connection is abandoned, not closed).
    void kill_server();

  private:
    Xvfb server_;
    Display* dpy_ = nullptr;
    int width_, height_;
};
