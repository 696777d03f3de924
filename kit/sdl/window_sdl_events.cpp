// SDL's events translated: the pointer's and the keys' into the core's input calls, window events
// into repaints and a fixed size, a close into the end of the process. The core's answer says
// whether the menu laid over the picture must be shown anew.
#include "kit/sdl/window_sdl_events.h"

#include "kit/input.h"
#include "kit/modules.h"
#include "kit/picture.h"
#include "kit/sdl/window_sdl.h"
#include "kit/sdl/window_sdl_keys.h"
#include "kit/sdl/window_sdl_present.h"

namespace {

// The window's points are the picture's pixels: a Wayland compositor gives the surface its
// output's scale itself.
int picture_pixel(const SdlWindow& w, int point) {
    return w.core->picture_coord(point, 1);
}

void show(SdlWindow& w, int change) {
    if (change != VELMORA_MENU_NONE) present_picture(w, change == VELMORA_MENU_CLOSED);
}

// SDL's buttons and the core's; side buttons are others.
struct ButtonName {
    Uint8 sdl;
    InputButton core;
};
constexpr ButtonName BUTTONS[] = {{SDL_BUTTON_LEFT, InputButton::left},
                                  {SDL_BUTTON_MIDDLE, InputButton::middle},
                                  {SDL_BUTTON_RIGHT, InputButton::right}};

int button_of(Uint8 button) {
    for (const ButtonName& b : BUTTONS)
        if (b.sdl == button) return static_cast<int>(b.core);
    return static_cast<int>(InputButton::other);
}

void on_motion(SdlWindow& w, const SDL_MouseMotionEvent& e) {
    if (e.windowID != w.id) return;
    show(w, w.core->pointer_moved(picture_pixel(w, e.x), picture_pixel(w, e.y), e.timestamp));
}

void on_button(SdlWindow& w, const SDL_MouseButtonEvent& e) {
    if (e.windowID != w.id) return;
    show(w, w.core->button(button_of(e.button), e.type == SDL_MOUSEBUTTONDOWN,
                           picture_pixel(w, e.x), picture_pixel(w, e.y), e.timestamp, 0));
}

// A wheel event carries no position: the pointer's, while it is over the window. A turn is a
// press and a release of its way's button.
void on_wheel(SdlWindow& w, const SDL_MouseWheelEvent& e) {
    if (e.windowID != w.id || SDL_GetMouseFocus() != w.window || e.y == 0) return;
    const bool up = (e.y > 0) != (e.direction == SDL_MOUSEWHEEL_FLIPPED);
    const int way = static_cast<int>(up ? InputButton::wheel_up : InputButton::wheel_down);
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    for (const int down : {1, 0})
        show(w,
             w.core->button(way, down, picture_pixel(w, x), picture_pixel(w, y), e.timestamp, 0));
}

// A press goes to the core with the pointer's place; a key's repeats are no presses.
void on_key(SdlWindow& w, const SDL_KeyboardEvent& e) {
    if (e.windowID != w.id || e.repeat) return;
    const VelmoraKey key = sdl_key(e.keysym);
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y); // over the window, or where it left it
    show(w,
         w.core->key(&key, sdl_modifiers(e.keysym.mod), picture_pixel(w, x), picture_pixel(w, y)));
}

// On Wayland: a compositor's fullscreen (sway's) is left at once. SDL keeps no fullscreen flag
// for one it did not ask for, and leaves only a fullscreen of its own: its flag is set first.
void wayland_keep_size(const SdlWindow& w) {
    if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "wayland") != 0) return;
    int width = 0, height = 0;
    SDL_GetWindowSize(w.window, &width, &height);
    if (width == PICTURE_W && height == PICTURE_H) return;
    if (!(SDL_GetWindowFlags(w.window) & SDL_WINDOW_FULLSCREEN))
        SDL_SetWindowFullscreen(w.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_SetWindowFullscreen(w.window, 0);
    SDL_SetWindowSize(w.window, PICTURE_W, PICTURE_H);
}

void on_window(SdlWindow& w, const SDL_WindowEvent& e) {
    switch (e.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
        present_picture(w, true);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        wayland_keep_size(w);
        present_picture(w, true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST: // SDL sees no press elsewhere: losing the keyboard is all
        show(w, w.core->focus_lost());
        break;
    case SDL_WINDOWEVENT_CLOSE:
        if (w.close_ends_process) w.core->end_early();
        break;
    default:
        break;
    }
}

} // namespace

// The pointer's events go to the core the moment SDL makes them out of the window system's
// events, in their order, instead of waiting in SDL's queue while it finishes reading: a waiting
// pick learns of its press sooner. Runs on the thread that reads the events, the window thread.
int SDLCALL sdl_filter_pointer(void* window, SDL_Event* e) {
    SdlWindow& w = *static_cast<SdlWindow*>(window);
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
        return 1; // into the queue, for sdl_on_event
    }
}

void sdl_on_event(SdlWindow& w, const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
        return on_key(w, e.key);
    case SDL_WINDOWEVENT:
        return on_window(w, e.window);
    case SDL_QUIT: // only a close can bring it: SDL's signal handlers are off
        if (w.close_ends_process) w.core->end_early();
        return;
    default:
        return;
    }
}
