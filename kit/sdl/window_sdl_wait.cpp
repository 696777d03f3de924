// SDL's wake-up for an event pushed from another thread, on X11, is a client message sent to the
// window through the X server: a round trip of its own for every repaint. An eventfd beside the
// display's socket wakes the window thread directly. The thread drains everything SDL can read
// before it sleeps, so nothing Xlib has already buffered waits behind the sleep.
#include "kit/sdl/window_sdl_wait.h"

#include <SDL_syswm.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

Display* display = nullptr;   // window thread only
int display_fd = -1;          // window thread only
Uint32 repaint_type = 0;      // window thread only
std::atomic<int> wake_fd{-1}; // -1: SDL's own wait

} // namespace

void wait_setup(SDL_Window* window, Uint32 repaint) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0) return;
    display = info.info.x11.display;
    display_fd = ConnectionNumber(display);
    repaint_type = repaint;
    wake_fd.store(fd);
}

bool next_event(SDL_Event* e) {
    const int wake = wake_fd.load();
    if (wake < 0) return SDL_WaitEvent(e) != 0;
    for (;;) {
        // Everything SDL can read comes first: the poll below wakes only for bytes still on the
        // socket. SDL reads the socket once per round of polls, so events that a handler's round
        // trip (a present's sync, a property read) brought into Xlib's queue during the round
        // are left to the next round, not to the poll.
        if (SDL_PollEvent(e)) return true;
        if (XEventsQueued(display, QueuedAlready) > 0) continue;
        pollfd fds[2] = {{display_fd, POLLIN, 0}, {wake, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (fds[1].revents & POLLIN) {
            std::uint64_t count = 0;
            if (read(wake, &count, sizeof count) < 0 && errno != EAGAIN) return false;
            SDL_zerop(e);
            e->type = repaint_type;
            return true;
        }
    }
}

bool wake_for_repaint() {
    const int fd = wake_fd.load();
    if (fd < 0) return false;
    const std::uint64_t one = 1;
    return write(fd, &one, sizeof one) == static_cast<ssize_t>(sizeof one) || errno == EAGAIN;
}
