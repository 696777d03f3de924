// Events of the pointer count only while it is over the picture's own surface; the frame's
// surfaces belong to libdecor, which reads the same events through a pointer of its own. Keys
// go through xkbcommon's state of the compositor's keymap, compiled at the first key pressed in
// the window rather than while the window opens (a few milliseconds of start-up otherwise); no
// Compose table is loaded, since typed text is never read.
#include "kit/wayland/seat_input.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cmath>
#include <sys/mman.h>
#include <unistd.h>

#include "kit/backend.h"
#include "kit/keys.h"
#include "kit/menu.h"
#include "kit/menu_keysym.h"
#include "kit/mouse.h"
#include "kit/report_kinds.h"
#include "kit/wayland/pointer_cursor.h"
#include "kit/wayland/shm_picture.h"

namespace {

struct Seat {
    wl_surface* const* window = nullptr;
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    bool over_picture = false; // the pointer is over the picture's surface
    int x = 0, y = 0;          // its place there, in picture pixels
    xkb_context* xkb = nullptr;
    int keymap_fd = -1; // the compositor's keymap not compiled yet
    std::uint32_t keymap_size = 0;
    xkb_keymap* keymap = nullptr;
    xkb_state* keys = nullptr;
    // The picture menu takes the presses while it is open, and their releases; the right press
    // that opened it, and its release, are reports as every press is.
    std::uint32_t menu_taken[3] = {}; // buttons (evdev codes) whose press the menu took
    bool opening_held = false;
    std::uint32_t mods[4] = {}; // depressed, latched, locked, group: the last the seat sent
};

void show_menu(MenuChange c) {
    if (c != MenuChange::none) shm_picture_menu_changed();
}

bool taken_by_menu(Seat& s, std::uint32_t button) {
    for (std::uint32_t& b : s.menu_taken)
        if (b == button) {
            b = 0;
            return true;
        }
    return false;
}

void take_for_menu(Seat& s, std::uint32_t button) {
    for (std::uint32_t& b : s.menu_taken)
        if (b == 0 || b == button) {
            b = button;
            return;
        }
}

// Surface coordinates are in the picture's pixels whatever the buffer scale; a device pixel's
// centre lies inside the picture pixel it shows, so rounding down finds that pixel.
int pixel_of(wl_fixed_t v) {
    return int(std::floor(wl_fixed_to_double(v)));
}

void pointer_enter(void* data, wl_pointer* pointer, std::uint32_t serial, wl_surface* surface,
                   wl_fixed_t sx, wl_fixed_t sy) {
    Seat& s = *static_cast<Seat*>(data);
    s.over_picture = surface && surface == *s.window;
    if (s.over_picture) pointer_cursor_show(pointer, serial);
    s.x = pixel_of(sx);
    s.y = pixel_of(sy);
}

void pointer_leave(void* data, wl_pointer*, std::uint32_t, wl_surface*) {
    static_cast<Seat*>(data)->over_picture = false;
}

void pointer_motion(void* data, wl_pointer*, std::uint32_t time, wl_fixed_t sx, wl_fixed_t sy) {
    Seat& s = *static_cast<Seat*>(data);
    s.x = pixel_of(sx);
    s.y = pixel_of(sy);
    if (!s.over_picture) return;
    if (menu_is_open()) return show_menu(menu_hover(s.x, s.y));
    mouse_report(WM_MOUSEMOVE, s.x, s.y, time);
}

int button_kind(std::uint32_t button, bool down) {
    switch (button) {
    case BTN_LEFT:
        return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case BTN_RIGHT:
        return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case BTN_MIDDLE:
        return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default:
        return 0; // side buttons have no kind: dropped by the core
    }
}

void pointer_button(void* data, wl_pointer*, std::uint32_t, std::uint32_t time,
                    std::uint32_t button, std::uint32_t state) {
    Seat& s = *static_cast<Seat*>(data);
    const bool down = state == WL_POINTER_BUTTON_STATE_PRESSED;
    if (!down && button == BTN_RIGHT && s.opening_held)
        s.opening_held = false; // a report, below
    else if (!down && taken_by_menu(s, button))
        return;
    else if (down && menu_is_open()) { // on the frame too: a press anywhere else shuts it
        take_for_menu(s, button);
        return show_menu(
            menu_press(s.over_picture ? s.x : -1, s.over_picture ? s.y : -1, button == BTN_LEFT));
    }
    if (!s.over_picture) return;
    mouse_report(button_kind(button, down), s.x, s.y, time);
    if (!down || button != BTN_RIGHT) return;
    menu_use_zoom(shm_picture_scale());
    if (!menu_open_at(s.x, s.y, false)) return;
    s.opening_held = true;
    show_menu(MenuChange::opened);
}

void pointer_axis(void* data, wl_pointer*, std::uint32_t time, std::uint32_t axis, wl_fixed_t) {
    Seat& s = *static_cast<Seat*>(data);
    if (s.over_picture && axis == WL_POINTER_AXIS_VERTICAL_SCROLL && !menu_is_open())
        mouse_report(WM_MOUSEWHEEL, s.x, s.y, time);
}

void pointer_frame(void*, wl_pointer*) {}
void pointer_axis_source(void*, wl_pointer*, std::uint32_t) {}
void pointer_axis_stop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void pointer_axis_discrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

// Bound at version 5 at most: the events of later versions never come.
const wl_pointer_listener pointer_listener = [] {
    wl_pointer_listener l{};
    l.enter = pointer_enter;
    l.leave = pointer_leave;
    l.motion = pointer_motion;
    l.button = pointer_button;
    l.axis = pointer_axis;
    l.frame = pointer_frame;
    l.axis_source = pointer_axis_source;
    l.axis_stop = pointer_axis_stop;
    l.axis_discrete = pointer_axis_discrete;
    return l;
}();

// The keymap's text, from the compositor's descriptor, compiled; null where it cannot be.
xkb_keymap* compile_keymap(xkb_context* xkb, int fd, std::uint32_t size) {
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (text == MAP_FAILED) return nullptr;
    const char* chars = static_cast<const char*>(text);
    std::size_t length = size;
    if (length > 0 && chars[length - 1] == '\0') --length; // the text's terminator
    xkb_keymap* keymap = xkb_keymap_new_from_buffer(xkb, chars, length, XKB_KEYMAP_FORMAT_TEXT_V1,
                                                    XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    return keymap;
}

// The keymap the compositor sent last, compiled if it has not been, with the modifiers since.
void compile_pending(Seat& s) {
    if (s.keymap_fd < 0) return;
    xkb_keymap* keymap = s.xkb ? compile_keymap(s.xkb, s.keymap_fd, s.keymap_size) : nullptr;
    close(s.keymap_fd);
    s.keymap_fd = -1;
    s.keymap = keymap;
    s.keys = keymap ? xkb_state_new(keymap) : nullptr; // without one, keys do nothing
    if (s.keys) xkb_state_update_mask(s.keys, s.mods[0], s.mods[1], s.mods[2], 0, 0, s.mods[3]);
}

// Kept for the first key; one sent before replaces the previous.
void keyboard_keymap(void* data, wl_keyboard*, std::uint32_t format, int fd, std::uint32_t size) {
    Seat& s = *static_cast<Seat*>(data);
    if (s.keymap_fd >= 0) close(s.keymap_fd);
    s.keymap_fd = -1;
    if (s.keys) xkb_state_unref(s.keys);
    if (s.keymap) xkb_keymap_unref(s.keymap);
    s.keys = nullptr;
    s.keymap = nullptr;
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        s.keymap_fd = fd;
        s.keymap_size = size;
    } else {
        close(fd);
    }
}

void keyboard_enter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}

// The compositor sees the presses elsewhere; the window losing the keyboard shuts the menu.
void keyboard_leave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {
    if (!menu_is_open()) return;
    menu_close();
    shm_picture_menu_changed();
}

bool active(xkb_state* keys, const char* modifier) {
    return xkb_state_mod_name_is_active(keys, modifier, XKB_STATE_MODS_EFFECTIVE) > 0;
}

// A press goes to the core with the letter or digit its key types, in lower case, and the
// modifiers held; the core decides what it does.
void keyboard_key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
                  std::uint32_t state) {
    Seat& s = *static_cast<Seat*>(data);
    if (state != WL_KEYBOARD_KEY_STATE_PRESSED) return;
    compile_pending(s);
    if (!s.keys) return;
    // Evdev's key codes are 8 below X11's, which xkbcommon keeps.
    const xkb_keysym_t sym = xkb_keysym_to_lower(xkb_state_key_get_one_sym(s.keys, key + 8));
    const bool typed =
        (sym >= XKB_KEY_a && sym <= XKB_KEY_z) || (sym >= XKB_KEY_0 && sym <= XKB_KEY_9);
    unsigned modifiers = 0;
    if (active(s.keys, XKB_MOD_NAME_CTRL)) modifiers |= KEY_CTRL;
    if (active(s.keys, XKB_MOD_NAME_SHIFT)) modifiers |= KEY_SHIFT;
    if (active(s.keys, XKB_MOD_NAME_ALT)) modifiers |= KEY_ALT;
    if (active(s.keys, XKB_MOD_NAME_LOGO)) modifiers |= KEY_SUPER;
    MenuChange change = MenuChange::none;
    menu_use_zoom(shm_picture_scale());
    if (menu_take_key(menu_key_of_keysym(sym), modifiers, s.x, s.y, &change))
        show_menu(change);
    else
        key_report(typed ? static_cast<int>(sym) : 0, modifiers);
}

void keyboard_modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                        std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
    Seat& s = *static_cast<Seat*>(data);
    s.mods[0] = depressed;
    s.mods[1] = latched;
    s.mods[2] = locked;
    s.mods[3] = group;
    if (s.keys) xkb_state_update_mask(s.keys, depressed, latched, locked, 0, 0, group);
}

void keyboard_repeat_info(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

const wl_keyboard_listener keyboard_listener = {keyboard_keymap,    keyboard_enter,
                                                keyboard_leave,     keyboard_key,
                                                keyboard_modifiers, keyboard_repeat_info};

void seat_capabilities(void* data, wl_seat* seat, std::uint32_t caps) {
    Seat& s = *static_cast<Seat*>(data);
    const bool pointer = caps & WL_SEAT_CAPABILITY_POINTER;
    const bool keyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD;
    if (pointer && !s.pointer) {
        s.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(s.pointer, &pointer_listener, &s);
    } else if (!pointer && s.pointer) {
        wl_pointer_release(s.pointer);
        s.pointer = nullptr;
        s.over_picture = false;
    }
    if (keyboard && !s.keyboard) {
        s.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(s.keyboard, &keyboard_listener, &s);
    } else if (!keyboard && s.keyboard) {
        wl_keyboard_release(s.keyboard);
        s.keyboard = nullptr;
    }
}

void seat_name(void*, wl_seat*, const char*) {}

const wl_seat_listener seat_listener = {seat_capabilities, seat_name};

} // namespace

void seat_input_bind(wl_registry* registry, std::uint32_t name, std::uint32_t version,
                     wl_surface* const* window) {
    // Version 5 has every event above, and the releases of pointer and keyboard (3).
    if (version < 3) return;
    Seat* s = new Seat; // lives as long as the connection, which is the process's
    s->window = window;
    // The keymap comes whole from the compositor: no include paths, no names from the
    // environment are needed.
    s->xkb = xkb_context_new(
        xkb_context_flags(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    s->seat = static_cast<wl_seat*>(
        wl_registry_bind(registry, name, &wl_seat_interface, version < 5 ? version : 5));
    wl_seat_add_listener(s->seat, &seat_listener, s);
}
