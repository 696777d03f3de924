// The choice of SDL's video driver, and every hint SDL is given.
#include "kit/sdl/window_sdl_driver.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "kit/sdl/window_sdl_start.h"
#include "kit/wayland_socket.h"

namespace {

// Every hint the kit gives SDL, before its video starts.
void set_hints() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // Ctrl+C in the console is no close
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0"); // the pointer is not followed outside
    // A press that brings the window to the front is a press like any other; without this SDL
    // drops a press that comes within 10 ms of the window gaining the focus.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Where no Wayland socket is named, SDL's Wayland driver can find no compositor, and
    // libwayland would say so on stderr ("XDG_RUNTIME_DIR is invalid or not set"): SDL tries
    // its other drivers alone. A driver the user names is theirs.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if ((asked && *asked) || wayland_socket_named()) return;
    std::string others;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (!name || std::strcmp(name, "wayland") == 0) continue;
        if (!others.empty()) others += ',';
        others += name;
    }
    if (!others.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, others.c_str());
}

} // namespace

int init_video() {
    const SparedStart spared;
    set_hints();
    return SDL_Init(SDL_INIT_VIDEO);
}

bool real_window_system(const char* driver) {
    return driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
}

std::string no_window_system(const char* driver) {
    std::string why = "No window system is available (SDL could open only its \"";
    why += driver ? driver : "?";
    why += "\" video driver, which shows nothing on a screen)";
    SDL_VideoQuit();
    if (SDL_VideoInit("x11") != 0)
        why += std::string(": x11: ") + SDL_GetError();
    else
        SDL_VideoQuit();
    return why + ".";
}

bool window_system_reachable() {
    set_hints();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const bool real = real_window_system(SDL_GetCurrentVideoDriver());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return real;
}
