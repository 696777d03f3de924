// The early end: quick_exit, which runs the at_quick_exit clean-ups and no destructor, and
// flushes no stream: stdout's lock may be held by the main thread in a write that never ends
// (a pipe nobody reads, a terminal stopped by XOFF). What the console was told is on it already,
// as every text is flushed before the next step begins.
#include "sys/early_end.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

void end_early() {
    std::quick_exit(0);
}

void say_early(const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t done = write(STDERR_FILENO, text, left);
        if (done <= 0) return; // nobody to tell: the end comes all the same
        text += done;
        left -= static_cast<std::size_t>(done);
    }
}
