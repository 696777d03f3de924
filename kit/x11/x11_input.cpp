// X's pointer and key events as the core's input calls; every meaning (reports, double clicks,
// the menu's presses, what a key does) is the core's.
#include "kit/x11/x11_input.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include "kit/input.h"
#include "kit/key_places.h"
#include "kit/keys.h"
#include "kit/x11/x11_menu_popup.h"

namespace {

InputButton button_of(unsigned button) {
    switch (button) {
    case Button1:
        return InputButton::left;
    case Button2:
        return InputButton::middle;
    case Button3:
        return InputButton::right;
    case Button4:
        return InputButton::wheel_up;
    case Button5:
        return InputButton::wheel_down;
    default:
        return InputButton::other; // side buttons
    }
}

int coord(const X11State& w, int window_pixel) {
    return input_picture_coord(window_pixel, w.zoom);
}

// Pointer events come at the picture window's coordinates: its own, and while it holds the
// pointer (a press's implicit grab, the menu's grab) from anywhere on the screen.
void on_button(X11State& w, const XButtonEvent& e) {
    const bool down = e.type == ButtonPress;
    x11_menu_popup_changed(w, input_button(button_of(e.button), down, coord(w, e.x), coord(w, e.y),
                                           static_cast<unsigned>(e.time)));
    if (!down) x11_menu_popup_let_go(w);
}

bool latin_letter(KeySym s) {
    return (s >= XK_a && s <= XK_z) || (s >= XK_A && s <= XK_Z);
}

// The key's symbol in a group with only these modifiers held: at the level they choose by the
// key's type, in the group the keyboard wraps a group the key lacks to (the digits of "us,ru"
// have one group only).
KeySym symbol(Display* dpy, KeyCode code, int group, unsigned mods) {
    KeySym s = NoSymbol;
    unsigned consumed = 0;
    if (!XkbLookupKeySym(dpy, code, XkbBuildCoreState(mods, group), &consumed, &s)) return NoSymbol;
    return s;
}

// Some key of the keyboard types a Latin letter in some group.
bool types_latin(Display* dpy) {
    int min = 0, max = 0;
    XDisplayKeycodes(dpy, &min, &max);
    for (int code = min; code <= max; ++code)
        for (int g = 0; g < XkbNumKbdGroups; ++g)
            if (latin_letter(XkbKeycodeToKeysym(dpy, static_cast<KeyCode>(code), g, 0)))
                return true;
    return false;
}

// The US layout's letter at the key's place, by the key's XKB name.
KeySym us_letter(Display* dpy, KeyCode code) {
    XkbDescPtr xkb = XkbGetMap(dpy, 0, XkbUseCoreKbd);
    if (!xkb) return NoSymbol;
    KeySym s = NoSymbol;
    if (XkbGetNames(dpy, XkbKeyNamesMask, xkb) == Success && xkb->names && xkb->names->keys &&
        code >= xkb->min_key_code && code <= xkb->max_key_code) {
        const char* name = xkb->names->keys[code].name; // XkbKeyNameLength characters, no NUL
        std::size_t length = 0;
        while (length < XkbKeyNameLength && name[length])
            ++length;
        s = us_letter_at(name, length);
    }
    XkbFreeKeyboard(xkb, 0, True);
    return s;
}

// The key's symbol in the active group at levels 1 and 2, and at level 1 of the first group
// that types a Latin letter there; where no group of the keyboard types Latin letters at all,
// the US layout's letter at its place, as Qt matches its shortcuts.
InputKey key_of(Display* dpy, XKeyEvent& e) {
    const auto code = static_cast<KeyCode>(e.keycode);
    const auto group = static_cast<int>(XkbGroupForCoreState(e.state));
    InputKey k{symbol(dpy, code, group, 0), symbol(dpy, code, group, ShiftMask), NoSymbol};
    if (k.sym == NoSymbol) k.sym = XLookupKeysym(&e, 0); // a server without the extension
    for (int g = 0; g < XkbNumKbdGroups && k.latin == NoSymbol; ++g) {
        const KeySym s = XkbKeycodeToKeysym(dpy, code, g, 0);
        if (latin_letter(s)) k.latin = s;
    }
    if (k.latin == NoSymbol && !latin_letter(k.sym) && !types_latin(dpy))
        k.latin = us_letter(dpy, code);
    return k;
}

unsigned modifiers_of(unsigned state) {
    unsigned m = 0;
    if (state & ControlMask) m |= KEY_CTRL;
    if (state & ShiftMask) m |= KEY_SHIFT;
    if (state & Mod1Mask) m |= KEY_ALT;
    if (state & Mod4Mask) m |= KEY_SUPER;
    return m;
}

void on_key(X11State& w, XKeyEvent& e) {
    bool& down = w.keys_down[e.keycode & 0xFF];
    if (e.type == KeyRelease) {
        down = false;
        return;
    }
    if (down) return; // held: the key's repeat
    down = true;
    // The pointer's place comes with the key.
    x11_menu_popup_changed(
        w, input_key(key_of(w.dpy, e), modifiers_of(e.state), coord(w, e.x), coord(w, e.y)));
}

} // namespace

void x11_input_event(X11State& w, XEvent& e) {
    switch (e.type) {
    case MotionNotify:
        return x11_menu_popup_changed(
            w, input_pointer_moved(coord(w, e.xmotion.x), coord(w, e.xmotion.y),
                                   static_cast<unsigned>(e.xmotion.time)));
    case ButtonPress:
    case ButtonRelease:
        return on_button(w, e.xbutton);
    case KeyPress:
    case KeyRelease:
        return on_key(w, e.xkey);
    case FocusOut: // keys released elsewhere are never seen released here; a grab's are
        if (e.xfocus.mode == NotifyGrab) return;
        for (bool& k : w.keys_down)
            k = false;
        if (e.xfocus.mode != NotifyUngrab) x11_menu_popup_changed(w, input_focus_lost());
        return;
    default:
        return;
    }
}
