// The editor's window under a stock window manager in the test's own Xvfb, beside a window of
// the test's own that stands for the console: the fixture of the window-manager suites, one
// window manager per parameter.
#pragma once
#include "editor_window.h"
#include "tests/support/desktop.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A window's frame, or the window itself where it has none: its ancestor that is a child of the
// root.
Window top_level_of(XServer& x, Window w);
Rect frame_of(XServer& x, Window w); // its place and size
// A key typed now goes to that window.
bool has_keyboard(XServer& x, Window w);

class UnderWindowManager : public EditorWindow, public ::testing::WithParamInterface<const char*> {
  protected:
    // The server, the window manager and a focused window standing in for the console; with a
    // panel that reserves the top of the screen. Monitors, as set_monitors takes them, are laid
    // out before the window manager starts.
    void desktop(bool panel, int width = 1024, int height = 768,
                 const std::vector<std::vector<std::string>>& monitors = {},
                 const Rect& console_place = {700, 560, 300, 200});
    Window find_editor_window() override;
    // Until the picture's left and right edges show on the screen, at most 2 s. A compositing
    // manager may show a new window growing into place (mutter does for 250 ms); a press made
    // meanwhile outside the grown part goes to the compositor, which drops it.
    void seen_whole(Window w);
    // The frame's outer rectangle on the screen, as the window manager announces its extents;
    // where it announces none (i3), the frame's own.
    Rect outer();
    // The frame's outer rectangle, whatever the window manager announces.
    Rect frame() { return frame_of(*x, win); }
    // A screen row through the title bar: the middle of the frame's top, as the window manager
    // announces it (i3 announces none: the frame's own top, less its border, is the title bar).
    int title_bar_row();
    // A key typed now reaches the console window.
    bool console_has_keyboard() { return has_keyboard(*x, console); }
    // Once the window manager has handled every request sent before.
    bool synced(const std::function<void(const XEvent&)>& seen = nullptr);
    bool obeys(const char* managers) const; // GetParam() is among these names
    // After a request: once the window manager has handled it, the window is back at its place,
    // 640 x 480, with its picture. True when another size was seen in between.
    bool comes_back(const Rect& place, const std::vector<PixelCase>& picture);
    // A compositing manager runs: it owns the screen's _NET_WM_CM_S selection. The screen then
    // shows the manager's copy of the window, which mutter (43.8) now and then leaves stale under
    // load: the server reported the put's damage, the window's own pixels held the new drawing,
    // and the screen kept the older picture until the window was next damaged. A test of the
    // window's picture reads the window's own pixels there (own_pixels).
    bool compositing();
    // Who has the keyboard, in words.
    std::string focus_holder();
    Window focused();
    // Until the keyboard focus is on w; the window's focus changes are what is awaited.
    bool await_focus(Window w);
    // The menu's popup is shown (mapped and drawn, its border at its corner), or with false none
    // is.
    bool menu_shown(bool shown);

    static constexpr int PANEL = 30;                       // the panel's height
    static constexpr std::uint32_t MENU_BORDER = 0x7A7A7A; // kit/menu.cpp's
    std::unique_ptr<WindowManager> wm;
    Window console = 0;
};
