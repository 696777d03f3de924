// X's pointer and key events as the core's input calls; every meaning (reports, double clicks,
// the menu's presses, what a key does) is the core's.
#include "kit/x11/x11_input.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "kit/input.h"
#include "kit/key_places.h"
#include "kit/keys.h"
#include "kit/picture.h"
#include "kit/x11/x11_menu_popup.h"
#include "kit/x11/x11_property.h"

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

// A window point in the drawing area (the window itself: the picture at its zoom).
bool in_area(const X11State& w, int x, int y) {
    return x >= 0 && y >= 0 && x < PICTURE_W * w.zoom && y < PICTURE_H * w.zoom;
}

// Pointer events come at the picture window's coordinates: its own, and while it holds the
// pointer (a press's implicit grab, the menu's grab) from anywhere on the screen.
void on_button(X11State& w, XButtonEvent e) {
    const bool down = e.type == ButtonPress;
    // While the menu holds the pointer every move of it is told, so a button is where the last
    // motion was. XWayland (22.1, under sway) gives the first press after the pointer came onto
    // the popup a point of its own making, off by the pointer's place in the popup: the motion's
    // point is the pointer's.
    if (w.popup.grabbed && (e.x_root != w.pointer_root_x || e.y_root != w.pointer_root_y)) {
        e.x += w.pointer_root_x - e.x_root;
        e.y += w.pointer_root_y - e.y_root;
        e.x_root = w.pointer_root_x;
        e.y_root = w.pointer_root_y;
    }
    w.pointer_root_x = e.x_root;
    w.pointer_root_y = e.y_root;
    if (down && in_area(w, e.x, e.y)) w.last_press = {e.time, std::chrono::steady_clock::now()};
    x11_input_menu_changed(w, input_button(button_of(e.button), down, coord(w, e.x), coord(w, e.y),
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
    x11_input_menu_changed(
        w, input_key(key_of(w.dpy, e), modifiers_of(e.state), coord(w, e.x), coord(w, e.y)));
}

// Looks through Xlib's queue for a press in the drawing area, taking nothing from it.
struct QueueLook {
    const X11State* w;
    bool found;
};

Bool note_press_in_area(Display*, XEvent* e, XPointer look) {
    auto* l = reinterpret_cast<QueueLook*>(look);
    if (e->type == ButtonPress && e->xbutton.window == l->w->win &&
        in_area(*l->w, e->xbutton.x, e->xbutton.y))
        l->found = true;
    return False;
}

// Server times are 32-bit milliseconds that wrap: the one from `from` to `to`, negative when
// `to` is the earlier.
std::int32_t elapsed(Time from, Time to) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(to) -
                                     static_cast<std::uint32_t>(from));
}

// A moment the window saw no longer ago than this. A window manager offers the keyboard for a
// press or a map at once; a request of no time of its own that comes later (`wmctrl -a`) is
// stamped with the time of the last event the window manager read, which may be that press's.
bool just_seen(const X11Moment& m) {
    constexpr auto OFFER_FOLLOWS = std::chrono::milliseconds(500);
    return m.time != CurrentTime && std::chrono::steady_clock::now() - m.seen <= OFFER_FOLLOWS;
}

// An offer stamped for that moment, which came at once.
bool stamped_for(const X11Moment& m, Time time) {
    return just_seen(m) && time != CurrentTime;
}

// The offer is for a press in the drawing area: the one last seen there (stamped with its
// time), one still held there, or one let through since, which the round trip that asked has
// queued. A window manager that holds the pointer while it decides (all but fluxbox and i3, and
// mutter at times) sends its offer before it lets the press through; kwin stamps it a few
// milliseconds after the press, so that only the press held or queued tells.
bool for_press_in_area(X11State& w, Time time) {
    if (stamped_for(w.last_press, time) && time == w.last_press.time) return true;
    Window root = None, child = None;
    int rx = 0, ry = 0, x = 0, y = 0;
    unsigned mask = 0;
    constexpr unsigned BUTTONS =
        Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask;
    if (XQueryPointer(w.dpy, w.win, &root, &child, &rx, &ry, &x, &y, &mask) && (mask & BUTTONS) &&
        in_area(w, x, y))
        return true;
    QueueLook look{&w, false};
    XEvent none;
    XCheckIfEvent(w.dpy, &none, note_press_in_area, reinterpret_cast<XPointer>(&look));
    return look.found;
}

// The keyboard left the pointer's root for this window itself, under the pointer: the window
// is told it lost the keyboard it had through the pointer, and at once that it has it (a window
// manager's offer taken while the focus followed the pointer, as under sway's XWayland).
bool keyboard_came_here(X11State& w, const XFocusChangeEvent& e) {
    if (e.detail != NotifyPointer) return false;
    Window holder = None;
    int revert = 0;
    XGetInputFocus(w.dpy, &holder, &revert);
    return holder == w.win;
}

} // namespace

void x11_input_menu_changed(X11State& w, MenuChange change) {
    x11_menu_popup_changed(w, change);
    // A menu that opens holds the pointer: where the pointer is from then on is what its motions
    // tell, from where it is now (the Menu key may open the menu with the pointer beyond the
    // window, where no motion was told).
    if (change != MenuChange::opened || !w.popup.grabbed) return;
    Window root = None, child = None;
    int x = 0, y = 0;
    unsigned mask = 0;
    XQueryPointer(w.dpy, w.win, &root, &child, &w.pointer_root_x, &w.pointer_root_y, &x, &y, &mask);
}

namespace {

// The keyboard taken, at the time the window manager or the user's request gave.
void take_keyboard(X11State& w, Time time) {
    XSetInputFocus(w.dpy, w.win, RevertToParent, time);
    // An offer stamped before the keyboard last moved is refused by the server: fluxbox stamps
    // its offers with the time of the last event it read, older than its own moves of the
    // keyboard, which it makes at the current time. The window manager meant it: taken now.
    Window holder = None;
    int revert = 0;
    XGetInputFocus(w.dpy, &holder, &revert);
    if (holder != w.win && time != CurrentTime)
        XSetInputFocus(w.dpy, w.win, RevertToParent, CurrentTime);
}

// Another program asks the window manager to activate the window (_NET_ACTIVE_WINDOW: a pager,
// `wmctrl -a`, a switcher), as the user does through it. A window manager that already names
// the window the active one offers it nothing then: i3 counts the window focused once it has
// offered it the keyboard, taken or not, so after a pick, which declined that offer, the request
// would leave the keyboard with the console. There the window manager has had its say, naming
// the window active: the keyboard is taken. Anywhere else the window manager decides, and
// offers it (WM_TAKE_FOCUS), or not.
void on_activation(X11State& w, const XClientMessageEvent& e) {
    static Atom active = None; // the window thread's alone
    if (active == None) active = XInternAtom(w.dpy, "_NET_ACTIVE_WINDOW", False);
    if (e.message_type != active || e.window != w.win || e.format != 32) return;
    const std::vector<long> named =
        x11_longs(w.dpy, DefaultRootWindow(w.dpy), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    if (named.empty() || static_cast<Window>(named[0]) != w.win) return;
    Window holder = None;
    int revert = 0;
    XGetInputFocus(w.dpy, &holder, &revert);
    if (holder == w.win) return;
    take_keyboard(w, static_cast<Time>(e.data.l[1])); // the sender's time; 0 is CurrentTime
}

} // namespace

void x11_input_take_focus(X11State& w, Time time) {
    // On XWayland the compositor has given the window's surface the keyboard already, and its X
    // window manager has taken the X focus from every other window: declined, it would be no
    // window's.
    const bool for_map =
        just_seen(w.shown) && elapsed(w.shown.time, time) <= 0 && time != CurrentTime;
    if (!w.on_xwayland && (for_map || for_press_in_area(w, time))) return;
    take_keyboard(w, time);
}

void x11_input_event(X11State& w, XEvent& e) {
    switch (e.type) {
    case MotionNotify:
        w.pointer_root_x = e.xmotion.x_root;
        w.pointer_root_y = e.xmotion.y_root;
        return x11_input_menu_changed(
            w, input_pointer_moved(coord(w, e.xmotion.x), coord(w, e.xmotion.y),
                                   static_cast<unsigned>(e.xmotion.time)));
    case ButtonPress:
    case ButtonRelease:
        return on_button(w, e.xbutton);
    case KeyPress:
    case KeyRelease:
        return on_key(w, e.xkey);
    case ClientMessage:
        return on_activation(w, e.xclient);
    case FocusOut: // keys released elsewhere are never seen released here; a grab's are
        if (e.xfocus.mode == NotifyGrab) return;
        for (bool& k : w.keys_down)
            k = false;
        if (e.xfocus.mode != NotifyUngrab && !keyboard_came_here(w, e.xfocus))
            x11_input_menu_changed(w, input_focus_lost());
        return;
    default:
        return;
    }
}
