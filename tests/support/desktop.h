// Real desktops inside a test's own Xvfb: a stock window manager, a panel that reserves the top
// of the screen, the EWMH requests other programs send, and a nested Wayland compositor.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/test_support.h"
#include "tests/support/xserver.h"

// Waits until holds() is true, re-testing after each X event that reaches the test's
// connection (select the events first), each of which goes to seen() too; false on time-out.
bool wait_x(Display* dpy, const std::function<bool()>& holds, int timeout_ms,
            const std::function<void(const XEvent&)>& seen = nullptr);

// A window manager started in the server with a home of its own; up once it announces itself.
class WindowManager {
  public:
    // Throws std::runtime_error when it is not installed or does not come up. The name is the
    // program's; "i3-follows-mouse" is i3 with its focus following the pointer (its default),
    // "i3" with that turned off.
    WindowManager(XServer& x, const std::string& name);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

  private:
    std::string start_bus(XServer& x); // its address
    TempDir home_;
    std::unique_ptr<Child> bus_; // a session bus of its own, for those that need one
    std::unique_ptr<Child> process_;
};

// The EWMH and ICCCM requests a window manager acts on, as any program may send them.
namespace ewmh {
Rect frame_extents(XServer& x, Window w); // left, top as x, y; right, bottom as width, height
Rect work_area(XServer& x);               // of the current desktop
bool has_state(XServer& x, Window w, const char* state);
bool size_state(XServer& x, Window w); // maximised or fullscreen
void add_state(XServer& x, Window w, const char* state, const char* second = nullptr);
void remove_state(XServer& x, Window w, const char* state);
// The outer corner moved, as a pager or `wmctrl -e` asks (_NET_MOVERESIZE_WINDOW).
void move(XServer& x, Window w, int left, int top);

void iconify(XServer& x, Window w);
// Minimised: unmapped, or in WM_STATE's IconicState, in which a compositing manager (mutter)
// keeps the window mapped and no longer draws it.
bool iconic(XServer& x, Window w);
// As a pager (source 2) or an application (1) asks, or `wmctrl -a` (source 0, no time).
void activate(XServer& x, Window w, long source = 2, Time time = CurrentTime);
Window active(XServer& x);
// The managed client windows, in the order they were mapped.
std::vector<Window> clients(XServer& x);
// The managed client window with that title; 0 on time-out.
Window find_client(XServer& x, const std::string& title, int timeout_ms);
// Returns once the window manager has handled every request sent before: a state of the
// test's own window is toggled through it and back, and awaited; false on time-out. The state
// "above" leaves the window on top of its layer; "skip the pager" leaves the stacking alone.
bool sync(XServer& x, Window own, const std::function<void(const XEvent&)>& seen = nullptr,
          const char* state = "_NET_WM_STATE_ABOVE");
} // namespace ewmh

// A key pressed with another held down, as a user presses a window manager's shortcut.
void chord(XServer& x, const char* held, const char* key);

// A plain window of the test's own in the normal layer, for the window manager to manage;
// 0 when it is not shown. Of a fixed size (min = max), as a dialog is: i3 floats it.
Window normal_window(XServer& x, const Rect& area, const char* title, bool fixed_size = false);
// The background of such a window.
constexpr std::uint32_t NORMAL_WINDOW_RGB = 0x404040;
// A viewable override-redirect window typed as a popup menu (the picture menu's popup); 0 when
// none is shown.
Window shown_popup_menu(Display* dpy);

// A dock that reserves `height` pixels at the top of the screen, as a panel does; 0 when the
// work area does not make room for it.
Window top_panel(XServer& x, int height);

// weston on its x11 backend, as one window of the server: a solid background, no panel.
class NestedWeston {
  public:
    // An output of width x height logical pixels at an integer scale (its window is scale
    // times that in the server's pixels); throws when it does not come up.
    NestedWeston(XServer& x, int width, int height, int scale = 1);
    std::string env() const { return "WAYLAND_DISPLAY=" + socket_; }
    std::string runtime_env() const { return "XDG_RUNTIME_DIR=" + runtime_.path; }
    Window output() const { return output_; }
    void kill(); // ends the compositor at once, as a crash would: its clients lose it
    static constexpr std::uint32_t BACKGROUND = 0x336699;

  private:
    TempDir runtime_;
    std::string socket_ = "wayland-velmora";
    std::unique_ptr<Child> process_;
    Window output_ = 0;
};

// sway on its x11 backend, as one window of the server: a solid background, no bar, no borders.
// sway refuses to run as root: as root, the tests run it as the user nobody.
class NestedSway {
  public:
    // Throws when it does not come up. With xwayland, sway's own X server (XWayland) runs too,
    // and lets this process's user in.
    NestedSway(XServer& x, int width, int height, bool xwayland = false);
    std::string env() const { return "WAYLAND_DISPLAY=" + socket_; }
    // XWayland's display (":N"), with xwayland.
    const std::string& x_display() const { return x_display_; }
    std::string runtime_env() const { return "XDG_RUNTIME_DIR=" + runtime_.path; }
    Window output() const { return output_; }
    // Asks sway to close the focused window, as its kill binding does; true when it was asked.
    bool close_focused();
    static constexpr std::uint32_t BACKGROUND = 0x336699;

  private:
    TempDir runtime_;
    std::string socket_, x_display_;
    std::unique_ptr<Child> process_;
    Window output_ = 0;
};
