// SDL's events translated: mouse events into the core's reports, key presses into the core's
// keys, window events into repaints and a fixed size, a close into the end of the process.
#include "kit/sdl/window_sdl_events.h"

#include <cstdio>
#include <cstdlib>

#include <SDL_syswm.h>

#include "kit/keys.h"
#include "kit/menu.h"
#include "kit/mouse.h"
#include "kit/picture.h"
#include "kit/report_kinds.h"
#include "kit/sdl/window_sdl_present.h"
#include "kit/sdl/window_sdl_x11.h"
#include "kit/sdl/x11_events.h"
#include "sys/early_end.h"

namespace {

// SDL's buttons and the report kinds of their press and release; side buttons have none.
struct ButtonKinds {
    Uint8 button;
    int down, up;
};
constexpr ButtonKinds BUTTONS[] = {
    {SDL_BUTTON_LEFT, WM_LBUTTONDOWN, WM_LBUTTONUP},
    {SDL_BUTTON_RIGHT, WM_RBUTTONDOWN, WM_RBUTTONUP},
    {SDL_BUTTON_MIDDLE, WM_MBUTTONDOWN, WM_MBUTTONUP},
};

int button_kind(Uint8 button, bool down) {
    for (const ButtonKinds& b : BUTTONS)
        if (b.button == button) return down ? b.down : b.up;
    return 0; // dropped by the core
}

// A window point's picture pixel, rounded down: a point left of or above the window stays
// outside the picture.
int to_picture(int v, int zoom) {
    return v < 0 ? -1 : v / zoom;
}

// The point of the X button event that SDL's button or wheel event is about to be made from:
// SDL itself stamps it with the last motion's place, which is stale once the window has moved
// under a still pointer.
struct ButtonPoint {
    bool known = false;
    int x = 0, y = 0;
};
ButtonPoint button_point; // window thread only

// The button event's point, the X event's where there was one.
void at_button_point(int* x, int* y) {
    if (button_point.known) {
        *x = button_point.x;
        *y = button_point.y;
        button_point.known = false;
    }
}

void report_at_button_point(const Served& w, int kind, int x, int y, Uint32 time) {
    at_button_point(&x, &y);
    mouse_report(kind, to_picture(x, w.zoom), to_picture(y, w.zoom), time);
}

// The picture menu, laid over the picture by the present (window_sdl_present.cpp). While it is
// open it takes the presses in the window, their releases and the motion; the right press that
// opens it, and that press's release, are reports as every press is. Window thread only.
struct MenuButtons {
    Uint32 taken = 0;          // SDL_BUTTON masks of presses the menu took: their releases too
    bool opening_held = false; // the opening right press is down
};
MenuButtons menu_buttons;

void show_menu(const Served& w, MenuChange c) {
    if (c != MenuChange::none) present_picture(w.window, c == MenuChange::closed);
}

void on_motion(const Served& w, const SDL_MouseMotionEvent& e) {
    if (e.windowID != w.id) return;
    const int x = to_picture(e.x, w.zoom), y = to_picture(e.y, w.zoom);
    if (menu_is_open()) return show_menu(w, menu_hover(x, y));
    mouse_report(WM_MOUSEMOVE, x, y, e.timestamp);
}

void on_button(const Served& w, const SDL_MouseButtonEvent& e) {
    if (e.windowID != w.id) return;
    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
    const Uint32 mask = SDL_BUTTON(e.button);
    int x = e.x, y = e.y;
    if (!down && e.button == SDL_BUTTON_RIGHT && menu_buttons.opening_held)
        menu_buttons.opening_held = false; // a report, below
    else if (menu_is_open() || (!down && (menu_buttons.taken & mask))) {
        at_button_point(&x, &y);
        if (!down) {
            menu_buttons.taken &= ~mask;
            return;
        }
        menu_buttons.taken |= mask;
        return show_menu(w, menu_press(to_picture(x, w.zoom), to_picture(y, w.zoom),
                                       e.button == SDL_BUTTON_LEFT));
    }
    at_button_point(&x, &y);
    mouse_report(button_kind(e.button, down), to_picture(x, w.zoom), to_picture(y, w.zoom),
                 e.timestamp);
    if (!down || e.button != SDL_BUTTON_RIGHT) return;
    menu_use_zoom(present_zoom(w.window));
    if (!menu_open_at(to_picture(x, w.zoom), to_picture(y, w.zoom), false)) return;
    menu_buttons.opening_held = true;
    show_menu(w, MenuChange::opened);
}

// A wheel event carries no position: its X event's, else the pointer's while it is over the
// window. The open menu takes it.
void on_wheel(const Served& w, const SDL_MouseWheelEvent& e) {
    if (e.windowID != w.id || SDL_GetMouseFocus() != w.window) return;
    if (menu_is_open()) {
        button_point.known = false;
        return;
    }
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    report_at_button_point(w, WM_MOUSEWHEEL, x, y, e.timestamp);
}

// An X event, seen before SDL makes its own events of it.
void on_x11(const Served& w, const SDL_SysWMmsg& msg) {
    const X11Note note = x11_note(msg);
    switch (note.kind) {
    case X11Note::BUTTON:
        button_point = {true, note.x, note.y};
        break;
    case X11Note::DESTROYED: // by another program: nothing is left to serve
        end_early();
    case X11Note::STATE: // shaded, unshaded, mapped: a size state may have come or be left over
        x11_window_changed(w.window, PICTURE_W * w.zoom, PICTURE_H * w.zoom);
        break;
    case X11Note::NOTHING:
        break;
    }
}

// SDL's modifier bits and the core's.
struct ModifierBits {
    Uint16 sdl;
    unsigned core;
};
constexpr ModifierBits MODIFIERS[] = {
    {KMOD_CTRL, KEY_CTRL}, {KMOD_SHIFT, KEY_SHIFT}, {KMOD_ALT, KEY_ALT}, {KMOD_GUI, KEY_SUPER}};

MenuKey menu_key(SDL_Keycode sym) {
    switch (sym) {
    case SDLK_UP:
        return MenuKey::up;
    case SDLK_DOWN:
        return MenuKey::down;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE:
        return MenuKey::choose;
    case SDLK_ESCAPE:
        return MenuKey::close;
    case SDLK_APPLICATION: // the Menu key, as SDL names it
    case SDLK_MENU:
        return MenuKey::menu;
    case SDLK_F10:
        return MenuKey::f10;
    default:
        return MenuKey::other;
    }
}

// A press goes to the core with the letter or digit its key types; a key's repeats are no
// presses. SDL's key codes for letters and digits are their characters, in lower case.
void on_key(const Served& w, const SDL_KeyboardEvent& e) {
    if (e.windowID != w.id || e.repeat) return;
    const SDL_Keycode sym = e.keysym.sym;
    const bool typed = (sym >= SDLK_a && sym <= SDLK_z) || (sym >= SDLK_0 && sym <= SDLK_9);
    unsigned modifiers = 0;
    for (const ModifierBits& m : MODIFIERS)
        if (e.keysym.mod & m.sdl) modifiers |= m.core;
    MenuChange change = MenuChange::none;
    menu_use_zoom(present_zoom(w.window));
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y); // over the window, or where it left it
    if (menu_take_key(menu_key(sym), modifiers, to_picture(x, w.zoom), to_picture(y, w.zoom),
                      &change))
        show_menu(w, change);
    else
        key_report(typed ? static_cast<int>(sym) : 0, modifiers);
}

// On Wayland: a compositor's fullscreen (sway's) is left at once, as on X11. SDL keeps no
// fullscreen flag for one it did not ask for, and leaves only a fullscreen of its own: its flag
// is set first.
void wayland_keep_size(const Served& w) {
    if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "wayland") != 0) return;
    int width = 0, height = 0;
    SDL_GetWindowSize(w.window, &width, &height);
    if (width == PICTURE_W && height == PICTURE_H) return;
    if (!(SDL_GetWindowFlags(w.window) & SDL_WINDOW_FULLSCREEN))
        SDL_SetWindowFullscreen(w.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_SetWindowFullscreen(w.window, 0);
    SDL_SetWindowSize(w.window, PICTURE_W, PICTURE_H);
}

void on_window(const Served& w, const SDL_WindowEvent& e) {
    switch (e.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
        present_picture(w.window, true);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        x11_window_changed(w.window, PICTURE_W * w.zoom, PICTURE_H * w.zoom); // the size is fixed
        wayland_keep_size(w);
        present_picture(w.window, true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST: // SDL sees no press elsewhere: losing the keyboard shuts it
        if (menu_is_open()) {
            menu_close();
            present_picture(w.window, true);
        }
        break;
    case SDL_WINDOWEVENT_CLOSE:
        if (w.close_ends_process) end_early();
        break;
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        x11_window_changed(w.window, PICTURE_W * w.zoom, PICTURE_H * w.zoom);
        break;
    default:
        break;
    }
}

} // namespace

// Mouse events go to the core the moment SDL makes them out of the window system's events, in
// their order, instead of waiting in SDL's queue while it finishes reading: a waiting pick
// learns of its press sooner. Runs on the thread that reads the events, the window thread.
int SDLCALL report_mouse(void* served, SDL_Event* e) {
    const Served& w = *static_cast<const Served*>(served);
    switch (e->type) {
    case SDL_MOUSEMOTION:
        on_motion(w, e->motion);
        return 0;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        on_button(w, e->button);
        return 0;
    case SDL_MOUSEWHEEL:
        on_wheel(w, e->wheel);
        return 0;
    case SDL_SYSWMEVENT: // its message lives only while the filter runs
        on_x11(w, *e->syswm.msg);
        return 0;
    default:
        return 1; // into the queue, for on_event
    }
}

void on_event(const Served& w, const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
        return on_key(w, e.key);
    case SDL_WINDOWEVENT:
        return on_window(w, e.window);
    case SDL_QUIT: // only a close can bring it: SDL's signal handlers are off
        if (w.close_ends_process) end_early();
        return;
    default:
        return;
    }
}
