// The core's calls as a window module's code makes them, each answered through VelmoraCore:
// reports and menu calls become the core's input calls, whose answers say whether the menu is
// open; the picture is a copy in the module, brought up to date under the program's lock at each
// look at what changed.
#include "kit/core_calls_in_module.h"

#include <X11/keysym.h>

#include <cstdlib>
#include <cstring>

#include "kit/backend.h"
#include "kit/desktop_scale.h"
#include "kit/keys.h"
#include "kit/menu.h"
#include "kit/modules.h"
#include "kit/mouse.h"
#include "kit/picture.h"
#include "sys/early_end.h"

namespace {

// InputButton's numbers (kit/input.h), as VelmoraCore's button takes them.
enum { LEFT, MIDDLE, RIGHT, WHEEL_UP };

struct Calls {
    const VelmoraCore* core = nullptr;
    bool menu_open = false; // as the core's answers have said
    int x = 0, y = 0;       // the last report's point and time
    unsigned time = 0;
    // A right press is handed over once the backend has given the menu its zoom, which it does
    // next, so that a menu the press opens is drawn at the window's scale.
    bool right_press_due = false;
};
Calls calls;

// The module's copy of the picture: what the backend reads under its lock.
Picture copy;

MenuChange told(int answer) {
    const auto change = static_cast<MenuChange>(answer);
    if (change == MenuChange::opened) calls.menu_open = true;
    if (change == MenuChange::closed) calls.menu_open = false;
    return change;
}

void hand_over_right_press() {
    if (!calls.right_press_due) return;
    calls.right_press_due = false;
    told(calls.core->button(RIGHT, 1, calls.x, calls.y, calls.time, 0));
}

unsigned long keysym_of(MenuKey k) {
    switch (k) {
    case MenuKey::up:
        return XK_Up;
    case MenuKey::down:
        return XK_Down;
    case MenuKey::choose:
        return XK_Return;
    case MenuKey::close:
        return XK_Escape;
    case MenuKey::menu:
        return XK_Menu;
    case MenuKey::f10:
        return XK_F10;
    case MenuKey::other:
        return 0;
    }
    return 0;
}

void copy_changed(void* context, const uint32_t* pixels, VelmoraBox changed) {
    auto* box = static_cast<PictureBox*>(context);
    *box = PictureBox{changed.any != 0, changed.left, changed.top, changed.right, changed.bottom};
    if (!box->any) return;
    const std::size_t width = std::size_t(box->right - box->left + 1) * sizeof(uint32_t);
    for (int row = box->top; row <= box->bottom; ++row)
        std::memcpy(&copy.pixels[row][box->left],
                    pixels + std::size_t(row) * PICTURE_W + std::size_t(box->left), width);
}

} // namespace

void core_calls_through(const VelmoraCore* core) {
    calls.core = core;
}

void mouse_report(int kind, int x, int y, unsigned time_ms) {
    hand_over_right_press();
    calls.x = x;
    calls.y = y;
    calls.time = time_ms;
    switch (kind) {
    case WM_MOUSEMOVE:
        told(calls.core->pointer_moved(x, y, time_ms));
        return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        told(calls.core->button(LEFT, kind == WM_LBUTTONDOWN, x, y, time_ms, 0));
        return;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        told(calls.core->button(MIDDLE, kind == WM_MBUTTONDOWN, x, y, time_ms, 0));
        return;
    case WM_RBUTTONDOWN:
        calls.right_press_due = true;
        return;
    case WM_RBUTTONUP:
        told(calls.core->button(RIGHT, 0, x, y, time_ms, 0));
        return;
    case WM_MOUSEWHEEL:
        told(calls.core->button(WHEEL_UP, 1, x, y, time_ms, 0));
        return;
    default:
        return;
    }
}

void menu_use_zoom(int zoom) {
    calls.core->menu_use_zoom(zoom);
    hand_over_right_press();
}

bool menu_open_at(int, int, bool) {
    hand_over_right_press(); // the right press opens the menu in the core
    return calls.menu_open;
}

bool menu_is_open() {
    hand_over_right_press();
    return calls.menu_open;
}

void menu_close() {
    hand_over_right_press();
    told(calls.core->focus_lost());
}

MenuChange menu_hover(int x, int y) {
    hand_over_right_press();
    return told(calls.core->pointer_moved(x, y, calls.time));
}

MenuChange menu_press(int x, int y, bool left) {
    hand_over_right_press();
    return told(calls.core->button(left ? LEFT : RIGHT, 1, x, y, calls.time, x < 0 || y < 0));
}

bool menu_take_key(MenuKey k, unsigned modifiers, int x, int y, MenuChange* change) {
    hand_over_right_press();
    *change = MenuChange::none;
    if (!calls.menu_open && k == MenuKey::other) return false; // the backend's key_report, next
    const VelmoraKey key{keysym_of(k), 0, 0};
    *change = told(calls.core->key(&key, modifiers, x, y));
    return true;
}

void key_report(int key, unsigned modifiers) {
    const auto sym = static_cast<unsigned long>(key);
    const VelmoraKey k{sym, 0, sym};
    told(calls.core->key(&k, modifiers, calls.x, calls.y));
}

MenuImage menu_image() {
    const VelmoraMenuImage m = calls.core->menu_image();
    return MenuImage{m.x, m.y, m.width, m.height, m.zoom, m.pixels};
}

Picture& kit_picture() {
    return copy;
}

// The caller holds copy's lock; the program's is taken inside.
PictureBox picture_take_changed(Picture& p) {
    PictureBox changed;
    calls.core->with_picture(copy_changed, &changed);
    if (changed.any) p.drawn_on = true;
    return changed;
}

void end_early() {
    calls.core->end_early();
    std::abort(); // not reached: the core's end does not return
}

void say_early(const char* first, const char* middle, const char* last) {
    calls.core->say_early(first, middle, last);
}

int desktop_scale(const char* xresources) {
    return calls.core->desktop_scale(xresources);
}

int fitting_scale(int wanted, int screen_width, int screen_height) {
    return calls.core->fitting_scale(wanted, screen_width, screen_height);
}

int own_scale() {
    return calls.core->own_scale();
}
