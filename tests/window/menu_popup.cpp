// The menu's popup among the root's children; the grabs and the stop a test awaits.
#include "menu_popup.h"

#include <chrono>
#include <csignal>

#include "tests/support/desktop.h"
#include "tests/support/thread_sleeps.h"

Window shown_menu(XServer& x) {
    return shown_popup_menu(x.display());
}

namespace {

// Another client of that server can take the pointer and the keyboard: nobody holds them.
::testing::AssertionResult others_can_grab(Display* d) {
    const Window root = DefaultRootWindow(d);
    const int pointer =
        XGrabPointer(d, root, False, 0, GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime);
    const int keyboard = XGrabKeyboard(d, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    XUngrabPointer(d, CurrentTime);
    XUngrabKeyboard(d, CurrentTime);
    XSync(d, False);
    if (pointer == GrabSuccess && keyboard == GrabSuccess) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << (pointer == GrabSuccess ? "" : "the pointer is held; ")
                                         << (keyboard == GrabSuccess ? "" : "the keyboard is held");
}

// Until the process's state is (or, with false, is no longer) 'T', stopped; false after five
// seconds.
bool await_stopped(pid_t pid, bool stopped) {
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + std::chrono::seconds(5);
    while ((thread_state(pid, pid) == 'T') != stopped) {
        if (clock::now() >= end) return false;
        sleep_ms(5);
    }
    return true;
}

} // namespace

::testing::AssertionResult stop_lets_go(Display* d, pid_t group, int sig) {
    if (others_can_grab(d)) return ::testing::AssertionFailure() << "the open menu holds neither";
    if (kill(-group, sig) != 0 || !await_stopped(group, true))
        return ::testing::AssertionFailure() << "not stopped";
    const ::testing::AssertionResult free = others_can_grab(d);
    const bool shown_while_stopped = shown_popup_menu(d) != 0;
    if (kill(-group, SIGCONT) != 0 || !await_stopped(group, false))
        return ::testing::AssertionFailure() << "not gone on";
    if (!free) return free;
    if (shown_while_stopped) return ::testing::AssertionFailure() << "the menu shows while stopped";
    if (shown_popup_menu(d) != 0) return ::testing::AssertionFailure() << "the menu came back";
    return ::testing::AssertionSuccess();
}
