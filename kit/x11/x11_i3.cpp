// i3's IPC: a message is "i3-ipc", its length and type as 32-bit integers in the machine's order,
// then the payload; type 0 runs a command, and i3 answers every message.
#include "kit/x11/x11_i3.h"

#include <X11/Xatom.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The socket i3 names in the root's I3_SOCKET_PATH; "" without one.
std::string socket_path(Display* dpy) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string path;
    // Asked only if it exists: a request for the property None is an X error.
    const Atom name = XInternAtom(dpy, "I3_SOCKET_PATH", True);
    if (name != None &&
        XGetWindowProperty(dpy, DefaultRootWindow(dpy), name, 0, 256, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 8)
        path.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    return path;
}

bool send_all(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool x11_i3_running(Display* dpy) {
    return !socket_path(dpy).empty();
}

bool x11_i3_float(Display* dpy, Window win) {
    const std::string path = socket_path(dpy);
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const std::string command = "[id=" + std::to_string(win) + "] floating enable";
    const std::uint32_t header[2] = {static_cast<std::uint32_t>(command.size()), 0};
    std::string message = "i3-ipc";
    message.append(reinterpret_cast<const char*>(header), sizeof header);
    message += command;
    bool answered = false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        send_all(fd, message)) {
        // The answer's start is awaited, briefly: the window thread does not hang on a stuck i3.
        pollfd p{fd, POLLIN, 0};
        char reply[64];
        answered = poll(&p, 1, 500) == 1 && recv(fd, reply, sizeof reply, 0) > 0;
    }
    close(fd);
    return answered;
}
