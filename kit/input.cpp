// The core's input calls over the mouse state, the menu and the keys: a press the open menu
// takes (and its release), the right press that opens it, a key the menu takes, else a report
// or a key's action. Called on the thread that serves the window.
#include "kit/input.h"

#include "kit/keys.h"
#include "kit/menu_keysym.h"
#include "kit/mouse.h"

namespace {

struct Buttons {
    unsigned held = 0;         // bits by InputButton: down as far as the core was told
    unsigned taken = 0;        // presses the menu took: their releases are its too
    bool opening_held = false; // the right press that opened the menu is down
};
Buttons buttons;

unsigned bit(InputButton b) {
    return 1u << unsigned(b);
}

int kind_of(InputButton b, bool down) {
    switch (b) {
    case InputButton::left:
        return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case InputButton::right:
        return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case InputButton::middle:
        return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    case InputButton::wheel_up:
    case InputButton::wheel_down:
        return down ? WM_MOUSEWHEEL : 0;
    case InputButton::other:
        return 0;
    }
    return 0;
}

} // namespace

int input_picture_coord(int window_pixel, int zoom) {
    if (zoom < 1) zoom = 1;
    return window_pixel >= 0 ? window_pixel / zoom : -((-window_pixel + zoom - 1) / zoom);
}

void input_reset() {
    buttons = Buttons{};
    menu_close();
}

MenuChange input_pointer_moved(int x, int y, unsigned time_ms) {
    if (menu_is_open()) return menu_hover(x, y);
    mouse_report(WM_MOUSEMOVE, x, y, time_ms);
    return MenuChange::none;
}

MenuChange input_button(InputButton button, bool down, int x, int y, unsigned time_ms,
                        bool off_picture) {
    const unsigned b = bit(button);
    if (down) {
        buttons.held |= b;
        buttons.taken &= ~b; // a new press: the last one's release has been and gone
    } else {
        buttons.held &= ~b;
    }
    if (!down && button == InputButton::right && buttons.opening_held) {
        buttons.opening_held = false; // a report, below
    } else if (!down && (buttons.taken & b)) {
        buttons.taken &= ~b;
        return MenuChange::none;
    } else if (down && menu_is_open()) { // on the frame too: a press anywhere else shuts it
        if (button == InputButton::wheel_up || button == InputButton::wheel_down)
            return MenuChange::none;
        buttons.taken |= b;
        return menu_press(off_picture ? -1 : x, off_picture ? -1 : y, button == InputButton::left);
    }
    if (off_picture) return MenuChange::none;
    if (const int kind = kind_of(button, down)) mouse_report(kind, x, y, time_ms);
    if (!down || button != InputButton::right) return MenuChange::none;
    if (!menu_open_at(x, y, false)) return MenuChange::none;
    buttons.opening_held = true;
    return MenuChange::opened;
}

MenuChange input_key(const InputKey& key, unsigned modifiers, int x, int y) {
    MenuChange change = MenuChange::none;
    if (menu_take_key(menu_key_of_keysym(key.sym), modifiers, x, y, &change)) return change;
    // A chord's letter or digit, from the first Latin group where the active one has none.
    unsigned long sym = key.sym;
    const auto typed = [](unsigned long s) {
        return (s >= 'a' && s <= 'z') || (s >= '0' && s <= '9');
    };
    if (!typed(sym) && sym >= 'A' && sym <= 'Z') sym += 'a' - 'A';
    if (!typed(sym) && typed(key.latin)) sym = key.latin;
    key_report(typed(sym) ? static_cast<int>(sym) : 0, modifiers);
    return MenuChange::none;
}

MenuChange input_focus_lost() {
    if (!menu_is_open()) return MenuChange::none;
    menu_close();
    return MenuChange::closed;
}

bool input_buttons_held() {
    return buttons.held != 0;
}
