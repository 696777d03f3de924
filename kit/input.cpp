// The backends' input, decided once for all of them: which press is a report and which the
// picture menu takes, what a key does. Window thread only: one backend serves at a time, and
// it hands in its input from the one thread that serves its window.
#include "kit/input.h"

#include "kit/keys.h"
#include "kit/menu_keysym.h"
#include "kit/mouse.h"
#include "kit/report_kinds.h"

namespace {

// The keysyms the core knows by number (X11's and xkbcommon's, which are the same), so that no
// window system's header is needed here.
enum : unsigned long {
    SYM_SPACE = 0x20,
    SYM_0 = 0x30,
    SYM_9 = 0x39,
    SYM_UPPER_A = 0x41,
    SYM_UPPER_Z = 0x5a,
    SYM_A = 0x61,
    SYM_Z = 0x7a,
    SYM_RETURN = 0xff0d,
    SYM_ESCAPE = 0xff1b,
    SYM_UP = 0xff52,
    SYM_DOWN = 0xff54,
    SYM_MENU = 0xff67,
    SYM_KP_ENTER = 0xff8d,
    SYM_KP_UP = 0xff97,
    SYM_KP_DOWN = 0xff99,
    SYM_F10 = 0xffc7,
};

// The presses the menu is owed and the buttons down, as masks of InputButton's order.
struct Buttons {
    unsigned held = 0;         // told down and not yet up
    unsigned taken = 0;        // pressed while the menu was open: their releases are its too
    bool opening_held = false; // the right press that opened the menu is still down
};
Buttons buttons;

// The wheel's two ways have no release, and side buttons no report.
unsigned mask_of(InputButton b) {
    switch (b) {
    case InputButton::left:
    case InputButton::middle:
    case InputButton::right:
        return 1u << static_cast<unsigned>(b);
    case InputButton::wheel_up:
    case InputButton::wheel_down:
    case InputButton::other:
        return 0;
    }
    return 0;
}

// The report kind of a button going down or up; 0 for none.
int report_kind(InputButton b, bool down) {
    switch (b) {
    case InputButton::left:
        return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case InputButton::middle:
        return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    case InputButton::right:
        return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case InputButton::wheel_up:
    case InputButton::wheel_down:
        return down ? WM_MOUSEWHEEL : 0;
    case InputButton::other:
        return 0;
    }
    return 0;
}

void report(InputButton b, bool down, int x, int y, unsigned time_ms) {
    if (const int kind = report_kind(b, down)) mouse_report(kind, x, y, time_ms);
}

// A button's release: the opening press's is a report, a press the menu took keeps its
// release, any other is a report.
MenuChange released(InputButton b, unsigned mask, int x, int y, unsigned time_ms,
                    bool off_picture) {
    if (b == InputButton::right && buttons.opening_held) {
        buttons.opening_held = false;
    } else if (buttons.taken & mask) {
        buttons.taken &= ~mask;
        return MenuChange::none;
    }
    if (!off_picture) report(b, false, x, y, time_ms);
    return MenuChange::none;
}

bool digit(unsigned long sym) {
    return sym >= SYM_0 && sym <= SYM_9;
}

// The letter or digit a key types, in lower case; 0 for any other key.
int typed(unsigned long sym) {
    if (sym >= SYM_A && sym <= SYM_Z) return static_cast<int>('a' + (sym - SYM_A));
    if (sym >= SYM_UPPER_A && sym <= SYM_UPPER_Z)
        return static_cast<int>('a' + (sym - SYM_UPPER_A));
    if (digit(sym)) return static_cast<int>('0' + (sym - SYM_0));
    return 0;
}

// A key press as kit/keys.h takes it: the letter or digit, and the modifiers it counts with.
struct Chord {
    int key;
    unsigned modifiers;
};

// A chord goes by the letter or digit the key types in the layout in use, as desktop toolkits
// match their shortcuts. A key that types neither there counts as the digit its Shift level
// types (the French layouts' top row), Shift then being the way to the digit and not a modifier
// of the chord; else as the letter the same key types in the first Latin layout (a Cyrillic
// layout beside a Latin one).
Chord chord_of(const InputKey& k, unsigned modifiers) {
    if (const int c = typed(k.sym)) return {c, modifiers};
    if (digit(k.shifted)) return {typed(k.shifted), modifiers & ~unsigned(KEY_SHIFT)};
    return {typed(k.latin), modifiers};
}

} // namespace

MenuKey menu_key_of_keysym(unsigned long sym) {
    switch (sym) {
    case SYM_UP:
    case SYM_KP_UP:
        return MenuKey::up;
    case SYM_DOWN:
    case SYM_KP_DOWN:
        return MenuKey::down;
    case SYM_RETURN:
    case SYM_KP_ENTER:
    case SYM_SPACE:
        return MenuKey::choose;
    case SYM_ESCAPE:
        return MenuKey::close;
    case SYM_MENU:
        return MenuKey::menu;
    case SYM_F10:
        return MenuKey::f10;
    default:
        return MenuKey::other;
    }
}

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
    const unsigned mask = mask_of(button);
    if (!down) {
        buttons.held &= ~mask;
        return released(button, mask, x, y, time_ms, off_picture);
    }
    buttons.held |= mask;
    if (menu_is_open()) {
        // Every press is the menu's while it is open; the wheel does nothing to it.
        if (mask == 0) return MenuChange::none;
        buttons.taken |= mask;
        return off_picture ? menu_press(-1, -1, false)
                           : menu_press(x, y, button == InputButton::left);
    }
    // A menu still waiting for its texts is given up by a press anywhere but a right press on
    // the picture, which moves it there: the user has gone on, and a menu that came later
    // would take the next press.
    if (mask != 0 && (off_picture || button != InputButton::right)) menu_close();
    if (off_picture) return MenuChange::none;
    report(button, true, x, y, time_ms);
    // The right press opens the menu where it is, once it has been reported as every press is.
    if (button != InputButton::right) return MenuChange::none;
    const MenuChange change = menu_open_at(x, y, false);
    buttons.opening_held = change == MenuChange::opened;
    return change;
}

MenuChange input_menu_ready() {
    const MenuChange change = menu_ready();
    // Still held, the right press that asked for it is its opening press.
    if (change == MenuChange::opened)
        buttons.opening_held = (buttons.held & mask_of(InputButton::right)) != 0;
    return change;
}

MenuChange input_key(const InputKey& key, unsigned modifiers, int x, int y) {
    MenuChange change = MenuChange::none;
    if (!menu_take_key(menu_key_of_keysym(key.sym), modifiers, x, y, &change)) {
        const Chord c = chord_of(key, modifiers);
        key_report(c.key, c.modifiers);
    }
    return change;
}

KeyAction input_key_action(const InputKey& key, unsigned modifiers) {
    const Chord c = chord_of(key, modifiers);
    return key_action(c.key, c.modifiers);
}

MenuChange input_focus_lost() {
    const bool was_open = menu_is_open();
    menu_close(); // an opening that waits too
    return was_open ? MenuChange::closed : MenuChange::none;
}

bool input_buttons_held() {
    return buttons.held != 0;
}
