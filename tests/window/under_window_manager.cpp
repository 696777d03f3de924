// The window-manager suites' fixture: the desktop's start and what its tests ask of it.
#include "under_window_manager.h"

#include <cstring>

#include "tests/support/thread_sleeps.h"

Window top_level_of(XServer& x, Window w) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    while (XQueryTree(x.display(), w, &root, &parent, &children, &count) && parent != root) {
        if (children) XFree(children);
        children = nullptr;
        w = parent;
    }
    if (children) XFree(children);
    return w;
}

Rect frame_of(XServer& x, Window w) {
    return x.client_area(top_level_of(x, w));
}

bool has_keyboard(XServer& x, Window w) {
    bool got = false;
    x.key("a");
    wait_x(
        x.display(), [&] { return got; }, 2000,
        [&](const XEvent& e) { got |= e.type == KeyPress && e.xkey.window == w; });
    return got;
}

void UnderWindowManager::desktop(bool panel, int width, int height,
                                 const std::vector<std::vector<std::string>>& monitors,
                                 const Rect& console_place) {
    ASSERT_NO_FATAL_FAILURE(start_server(width, height));
    ASSERT_NO_FATAL_FAILURE(set_monitors(monitors));
    try {
        wm = std::make_unique<WindowManager>(*x, GetParam());
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    if (panel) {
        ASSERT_NE(top_panel(*x, PANEL), 0u) << "the panel reserved no room";
    }
    console = normal_window(*x, console_place, "console"); // clear of the editor
    ASSERT_NE(console, 0u) << "the console window was not shown";
    ewmh::activate(*x, console);
    ASSERT_TRUE(wait_x(
        x->display(), [&] { return ewmh::active(*x) == console; }, 5000))
        << "the console window did not get the focus";
}

Window UnderWindowManager::find_editor_window() {
    Window w = ewmh::find_client(*x, WINDOW_TITLE, 5000);
    if (w) {
        x->wait_viewable(w, true, 5000);
        XSelectInput(x->display(), w, StructureNotifyMask | PropertyChangeMask);
        seen_whole(w);
    }
    return w;
}

void UnderWindowManager::seen_whole(Window w) {
    const Rect a = x->client_area(w);
    auto shown = [&] {
        const Shot left = x->grab({a.x, a.y, 1, a.height}),
                   right = x->grab({a.x + a.width - 1, a.y, 1, a.height});
        if (left.height != a.height || right.height != a.height) return false;
        for (int y = 0; y < a.height; y += a.height / 4)
            if (left.at(0, y) != 0 || right.at(0, y) != 0) return false; // the background
        return true;
    };
    for (int tries = 0; tries < 100 && !shown(); ++tries)
        sleep_ms(20);
}

Rect UnderWindowManager::outer() {
    Rect a = x->client_area(win), f = ewmh::frame_extents(*x, win);
    if (f == Rect{}) return frame(); // none announced
    return {a.x - f.x, a.y - f.y, a.width + f.x + f.width, a.height + f.y + f.height};
}

int UnderWindowManager::title_bar_row() {
    const int top = ewmh::frame_extents(*x, win).y;
    return top > 0 ? area.y - top / 2 : (frame().y + area.y) / 2;
}

// mutter puts "above" on through a toggle but never takes it off again: "skip the pager" serves
// there; i3 has no "above", and "sticky" changes nothing of a tiled window.
bool UnderWindowManager::synced(const std::function<void(const XEvent&)>& seen) {
    const char* state = "_NET_WM_STATE_ABOVE";
    if (std::strcmp(GetParam(), "mutter") == 0) state = "_NET_WM_STATE_SKIP_PAGER";
    if (std::strncmp(GetParam(), "i3", 2) == 0) state = "_NET_WM_STATE_STICKY";
    return ewmh::sync(*x, console, seen, state);
}

bool UnderWindowManager::obeys(const char* managers) const {
    std::string list = " ", me = " "; // built step by step: g++ 12 warns falsely on a + chain
    list += managers;
    list += " ";
    me += GetParam();
    me += " ";
    return list.find(me) != std::string::npos;
}

bool UnderWindowManager::comes_back(const Rect& place, const std::vector<PixelCase>& picture) {
    bool resized = false;
    auto seen = [&](const XEvent& e) {
        resized |= e.type == ConfigureNotify && e.xconfigure.window == win &&
                   (e.xconfigure.width != 640 || e.xconfigure.height != 480);
    };
    EXPECT_TRUE(synced(seen));
    EXPECT_TRUE(wait_x(
        x->display(), [&] { return x->client_area(win) == place && !ewmh::size_state(*x, win); },
        3000, seen))
        << "now at " << x->client_area(win).x << "," << x->client_area(win).y << " "
        << x->client_area(win).width << "x" << x->client_area(win).height;
    expect_pixels(picture);
    return resized;
}

bool UnderWindowManager::compositing() {
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(x->display()));
    return XGetSelectionOwner(x->display(), XInternAtom(x->display(), name.c_str(), False)) != None;
}

std::string UnderWindowManager::focus_holder() {
    const Window focus = focused();
    if (focus == win) return "the editor's window";
    if (focus == console) return "the console";
    return x->title(focus).empty() ? "window " + std::to_string(focus) : x->title(focus);
}

Window UnderWindowManager::focused() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x->display(), &focus, &revert);
    return focus;
}

bool UnderWindowManager::await_focus(Window w) {
    XSelectInput(x->display(), win, StructureNotifyMask | PropertyChangeMask | FocusChangeMask);
    return wait_x(
        x->display(), [&] { return focused() == w; }, 5000);
}

bool UnderWindowManager::menu_shown(bool shown) {
    XSelectInput(x->display(), x->root(), SubstructureNotifyMask);
    if (!wait_x(
            x->display(), [&] { return (shown_popup_menu(x->display()) != 0) == shown; }, 5000))
        return false;
    if (!shown) return true;
    const Rect m = x->client_area(shown_popup_menu(x->display()));
    for (int tries = 0; tries < 100 && x->pixel(m.x, m.y) != MENU_BORDER; ++tries)
        sleep_ms(20);
    return x->pixel(m.x, m.y) == MENU_BORDER;
}
