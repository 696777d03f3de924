// Whether a Wayland compositor may be at hand: the one look both the program (before it loads
// the Wayland window's module) and that module make, header-only so that both have it.
#pragma once
#include <sys/stat.h>

#include <cstdlib>
#include <string>

// The display's name as libwayland takes it: WAYLAND_DISPLAY, else "wayland-0".
inline const char* wayland_display_name() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return name && *name ? name : "wayland-0";
}

// A connection handed over (WAYLAND_SOCKET), or a socket file of the display's name, absolute
// or under XDG_RUNTIME_DIR. Whether it answers is the opening's to find.
inline bool wayland_socket_named() {
    const char* handed = std::getenv("WAYLAND_SOCKET");
    if (handed && *handed) return true;
    const std::string name = wayland_display_name();
    std::string path = name;
    if (name[0] != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime) return false;
        path = std::string(runtime) + "/" + name;
    }
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}
