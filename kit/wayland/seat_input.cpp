// Events of the pointer count as the picture's only while it is over the picture's own surface;
// the frame's surfaces belong to libdecor, which reads the same events through a pointer of its
// own, and a press there is one beside the picture. Keys go through xkbcommon's state of the
// compositor's keymap, compiled at the first key pressed in the window rather than while the
// window opens (a few milliseconds of start-up otherwise); no Compose table is loaded, since
// typed text is never read.
#include "kit/wayland/seat_input.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <sys/mman.h>
#include <unistd.h>

#include "kit/input.h"
#include "kit/modules.h"
#include "kit/wayland/pointer_cursor.h"
#include "kit/wayland/shm_picture.h"
#include "kit/wayland/wayland_state.h"
#include "kit/wayland/xkb_keys.h"

namespace {

const VelmoraCore& core_of(const Seat& s) {
    return *s.window->core;
}

// The core's answer: a menu shown, redrawn or shut is owed a present.
void show(const Seat& s, int change) {
    if (change != VELMORA_MENU_NONE) shm_picture_menu_changed(s.window->picture);
}

// Surface coordinates are the picture's pixels whatever the buffer scale, in 1/256ths: the
// device pixel they fall in, at the buffers' scale, gives the picture pixel by the core's rule.
int picture_pixel(const Seat& s, wl_fixed_t v) {
    const int scale = s.window->picture.scale > 0 ? s.window->picture.scale : 1;
    const long long device = (static_cast<long long>(v) * scale) >> 8; // rounded down
    return core_of(s).picture_coord(static_cast<int>(device), scale);
}

void at(Seat& s, wl_fixed_t sx, wl_fixed_t sy) {
    s.x = picture_pixel(s, sx);
    s.y = picture_pixel(s, sy);
}

void pointer_enter(void* data, wl_pointer* pointer, std::uint32_t serial, wl_surface* surface,
                   wl_fixed_t sx, wl_fixed_t sy) {
    Seat& s = *static_cast<Seat*>(data);
    s.over_picture = surface && surface == s.window->surface;
    if (s.over_picture) pointer_cursor_show(s.window->cursor, pointer, serial);
    at(s, sx, sy);
}

void pointer_leave(void* data, wl_pointer*, std::uint32_t, wl_surface*) {
    static_cast<Seat*>(data)->over_picture = false;
}

void pointer_motion(void* data, wl_pointer*, std::uint32_t time, wl_fixed_t sx, wl_fixed_t sy) {
    Seat& s = *static_cast<Seat*>(data);
    at(s, sx, sy);
    if (s.over_picture) show(s, core_of(s).pointer_moved(s.x, s.y, time));
}

// evdev's buttons and the core's; side buttons are others.
struct ButtonName {
    std::uint32_t evdev;
    InputButton core;
};
constexpr ButtonName BUTTONS[] = {{BTN_LEFT, InputButton::left},
                                  {BTN_MIDDLE, InputButton::middle},
                                  {BTN_RIGHT, InputButton::right}};

int button_of(std::uint32_t code) {
    for (const ButtonName& b : BUTTONS)
        if (b.evdev == code) return static_cast<int>(b.core);
    return static_cast<int>(InputButton::other);
}

void pointer_button(void* data, wl_pointer*, std::uint32_t, std::uint32_t time, std::uint32_t code,
                    std::uint32_t state) {
    Seat& s = *static_cast<Seat*>(data);
    const bool down = state == WL_POINTER_BUTTON_STATE_PRESSED;
    show(s, core_of(s).button(button_of(code), down, s.x, s.y, time, !s.over_picture));
}

// A turn of the wheel is a press and a release of its way's button.
void pointer_axis(void* data, wl_pointer*, std::uint32_t time, std::uint32_t axis,
                  wl_fixed_t value) {
    Seat& s = *static_cast<Seat*>(data);
    if (!s.over_picture || axis != WL_POINTER_AXIS_VERTICAL_SCROLL || value == 0) return;
    const int way = static_cast<int>(value < 0 ? InputButton::wheel_up : InputButton::wheel_down);
    for (const int down : {1, 0})
        show(s, core_of(s).button(way, down, s.x, s.y, time, 0));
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

// The compositor sees the presses elsewhere: the window losing the keyboard is all it is told.
void keyboard_leave(void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
    const Seat& s = *static_cast<Seat*>(data);
    show(s, core_of(s).focus_lost());
}

// A press goes to the core, which decides what it does; a compositor sends no repeats.
void keyboard_key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
                  std::uint32_t state) {
    Seat& s = *static_cast<Seat*>(data);
    if (state != WL_KEYBOARD_KEY_STATE_PRESSED) return;
    compile_pending(s);
    if (!s.keys) return;
    const xkb_keycode_t code = key + 8; // evdev's key codes are 8 below X11's, which xkb keeps
    const VelmoraKey k = xkb_key(s.keys, code);
    show(s, core_of(s).key(&k, xkb_modifiers(s.keys), s.x, s.y));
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

void seat_input_bind(WaylandWindow& w, wl_registry* registry, std::uint32_t name,
                     std::uint32_t version) {
    // Version 5 has every event above, and the releases of pointer and keyboard (3).
    if (version < 3) return;
    Seat* s = new Seat; // lives as long as the connection, which is the process's
    s->window = &w;
    // The keymap comes whole from the compositor: no include paths, no names from the
    // environment are needed.
    s->xkb = xkb_context_new(
        xkb_context_flags(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    s->seat = static_cast<wl_seat*>(
        wl_registry_bind(registry, name, &wl_seat_interface, version < 5 ? version : 5));
    wl_seat_add_listener(s->seat, &seat_listener, s);
    w.seats.push_back(s);
}
