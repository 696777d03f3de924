// The early end: quick_exit, which runs the at_quick_exit clean-ups and no destructor, and
// flushes no stream: stdout's lock may be held by the main thread in a write that never ends
// (a pipe nobody reads, a terminal stopped by XOFF). What the console was told is on it already,
// as every text is flushed before the next step begins.
#include "sys/early_end.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Standard error as a descriptor whose writes never wait: a terminal stopped by XOFF or a full
// pipe would hold a plain write for good. Opened anew, so that the flag is ours alone and not
// that of the descriptor the shell shares with us. -1 where that cannot be had.
int stderr_that_never_waits() {
    struct stat st {};
    if (fstat(STDERR_FILENO, &st) != 0) return -1;
    if (S_ISREG(st.st_mode)) return STDERR_FILENO; // a file takes the line at once
    return open("/proc/self/fd/2", O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

} // namespace

void end_early() {
    std::quick_exit(0);
}

void say_early(const char* first, const char* middle, const char* last) {
    char line[512];
    const std::size_t room = sizeof line - 1;
    const std::size_t a = std::min(std::strlen(first), room);
    const std::size_t c = std::min(std::strlen(last), room - a);
    const std::size_t b = std::min(std::strlen(middle), room - a - c);
    std::copy_n(first, a, line); // a length to write, no string: nothing ends it
    std::copy_n(middle, b, line + a);
    std::copy_n(last, c, line + a + b);
    const char* text = line;
    std::size_t left = a + b + c;
    struct stat st {};
    const bool socket = fstat(STDERR_FILENO, &st) == 0 && S_ISSOCK(st.st_mode);
    const int fd = socket ? STDERR_FILENO : stderr_that_never_waits();
    while (fd >= 0 && left > 0) {
        const ssize_t done =
            socket ? send(fd, text, left, MSG_DONTWAIT | MSG_NOSIGNAL) : write(fd, text, left);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) break; // nobody takes it now: the end comes all the same
        text += done;
        left -= static_cast<std::size_t>(done);
    }
    if (fd > STDERR_FILENO) close(fd);
}
