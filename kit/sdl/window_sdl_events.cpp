// SDL's events translated: mouse events into the core's reports, key presses into the core's
// keys, window events into repaints and a fixed size, a close into the end of the process.
#include "kit/sdl/window_sdl_events.h"

#include <cstdio>
#include <cstdlib>

#include "kit/keys.h"
#include "kit/mouse.h"
#include "kit/picture.h"
#include "kit/report_kinds.h"
#include "kit/sdl/window_sdl_present.h"
#include "kit/sdl/window_sdl_x11.h"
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

void on_motion(const Served& w, const SDL_MouseMotionEvent& e) {
    if (e.windowID == w.id) mouse_report(WM_MOUSEMOVE, e.x, e.y, e.timestamp);
}

void on_button(const Served& w, const SDL_MouseButtonEvent& e) {
    if (e.windowID == w.id)
        mouse_report(button_kind(e.button, e.type == SDL_MOUSEBUTTONDOWN), e.x, e.y, e.timestamp);
}

// A wheel event carries no position: the pointer's, while it is over the window.
void on_wheel(const Served& w, const SDL_MouseWheelEvent& e) {
    if (e.windowID != w.id || SDL_GetMouseFocus() != w.window) return;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    mouse_report(WM_MOUSEWHEEL, x, y, e.timestamp);
}

// SDL's modifier bits and the core's.
struct ModifierBits {
    Uint16 sdl;
    unsigned core;
};
constexpr ModifierBits MODIFIERS[] = {
    {KMOD_CTRL, KEY_CTRL}, {KMOD_SHIFT, KEY_SHIFT}, {KMOD_ALT, KEY_ALT}, {KMOD_GUI, KEY_SUPER}};

// A press goes to the core with the letter or digit its key types; a key's repeats are no
// presses. SDL's key codes for letters and digits are their characters, in lower case.
void on_key(const Served& w, const SDL_KeyboardEvent& e) {
    if (e.windowID != w.id || e.repeat) return;
    const SDL_Keycode sym = e.keysym.sym;
    const bool typed = (sym >= SDLK_a && sym <= SDLK_z) || (sym >= SDLK_0 && sym <= SDLK_9);
    unsigned modifiers = 0;
    for (const ModifierBits& m : MODIFIERS)
        if (e.keysym.mod & m.sdl) modifiers |= m.core;
    key_report(typed ? static_cast<int>(sym) : 0, modifiers);
}

void on_window(const Served& w, const SDL_WindowEvent& e) {
    switch (e.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
        present_picture(w.window, true);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        x11_window_changed(w.window, PICTURE_W, PICTURE_H); // the size is fixed
        present_picture(w.window, true);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        if (w.close_ends_process) end_early();
        break;
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        x11_window_changed(w.window, PICTURE_W, PICTURE_H);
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
