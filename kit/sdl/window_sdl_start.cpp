// Two costs of SDL's start-up that buy the editor nothing:
// - Xlib opens an input method and parses the locale's whole Compose table (some 15 ms and
//   half a megabyte), and xkbcommon does the same under SDL's Wayland driver. Keys typed into
//   the window are never read, so a table of no sequences will do: a file of ours that holds
//   only a comment, in memory. Not /dev/null, nor an empty file: xkbcommon maps the file and
//   says on stderr that it cannot read one of no bytes.
// - With no session bus to be found, libdbus tries to autolaunch one (a fork and an exec) just so
//   SDL can ask it to hold off the screensaver; SDL holds it off through X11 as well.
// The environment is changed only while the window thread runs SDL_Init; the main thread waits
// meanwhile, so nothing reads the environment at the same time.
#include "kit/sdl/window_sdl_start.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// Where libdbus looks for the session bus before it falls back to autolaunching one.
bool session_bus_known() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime) return false;
    struct stat st {};
    return stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// A file of one comment line, open as descriptor *fd, named as the process's own; "" with -1
// where none can be made (the locale's table is then read).
std::string no_compose_sequences(int* fd) {
    static const char TEXT[] = "# No sequences: the window never reads typed text.\n";
    *fd = memfd_create("velmora-compose", MFD_CLOEXEC);
    if (*fd >= 0 && write(*fd, TEXT, sizeof TEXT - 1) == ssize_t(sizeof TEXT - 1))
        return "/proc/self/fd/" + std::to_string(*fd);
    if (*fd >= 0) close(*fd);
    *fd = -1;
    return "";
}

} // namespace

SparedStart::SparedStart() {
    if (const std::string compose = no_compose_sequences(&compose_fd_); !compose.empty())
        set(compose_, "XCOMPOSEFILE", compose.c_str());
    // An address that cannot be reached: libdbus gives up at once instead of autolaunching.
    if (!session_bus_known()) set(bus_, "DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-bus");
}

SparedStart::~SparedStart() {
    restore(compose_);
    if (compose_fd_ >= 0) close(compose_fd_);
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
