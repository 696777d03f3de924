// Two costs of SDL's X11 start-up that buy the editor nothing:
// - Xlib opens an input method and parses the locale's whole Compose table (some 15 ms and
//   half a megabyte). Keys typed into the window are never read, so an empty table will do.
// - With no session bus to be found, libdbus tries to autolaunch one (a fork and an exec) just so
//   SDL can ask it to hold off the screensaver; SDL holds it off through X11 as well.
// The environment is changed only while the window thread runs SDL_Init; the main thread waits
// meanwhile, so nothing reads the environment at the same time.
#include "kit/sdl/window_sdl_start.h"

#include <cstdlib>
#include <sys/stat.h>

namespace {

// Where libdbus looks for the session bus before it falls back to autolaunching one.
bool session_bus_known() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime) return false;
    struct stat st {};
    return stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

} // namespace

SparedStart::SparedStart() {
    set(compose_, "XCOMPOSEFILE", "/dev/null");
    // An address that cannot be reached: libdbus gives up at once instead of autolaunching.
    if (!session_bus_known()) set(bus_, "DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-bus");
}

SparedStart::~SparedStart() {
    restore(compose_);
    restore(bus_);
}

void SparedStart::set(Saved& s, const char* name, const char* value) {
    s.name = name;
    const char* old = std::getenv(name);
    s.was_set = old != nullptr;
    if (old) s.value = old;
    setenv(name, value, 1);
}

void SparedStart::restore(const Saved& s) {
    if (!s.name) return;
    if (s.was_set)
        setenv(s.name, s.value.c_str(), 1);
    else
        unsetenv(s.name);
}
