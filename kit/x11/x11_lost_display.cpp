// The early end on a lost X display. Xlib's own handler would exit(1), the status of a complete
// run, without the clean-ups an early end runs (the terminal, an unfinished file).
#include "kit/x11/x11_lost_display.h"

#include <X11/Xlib.h>
#include <atomic>
#include <unistd.h>

#include "sys/early_end.h"

namespace {

// Xlib ends the process itself if this returns, so it never does. The window has more than one
// connection, each of which may find the display gone: the first tells it and ends the run,
// any other waits for that end. The line goes straight to the descriptor: the main thread may
// hold stderr's lock.
int display_lost(Display* display) {
    static std::atomic_flag told = ATOMIC_FLAG_INIT;
    if (told.test_and_set())
        for (;;)
            pause();
    const char* name = display ? XDisplayString(display) : nullptr;
    if (!name || !*name) name = "(unnamed)";
    say_early("velmora: the connection to the display ", name, " was lost\n");
    end_early();
}

} // namespace

void watch_x11_display_loss() {
    XSetIOErrorHandler(display_lost);
}
