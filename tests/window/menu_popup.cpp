// The menu's popup among the root's children; the grabs and the stop a test awaits.
#include "menu_popup.h"

#include <chrono>

#include "tests/support/desktop.h"
#include "tests/support/thread_sleeps.h"

Window shown_menu(XServer& x) {
    return shown_popup_menu(x.display());
}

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

bool await_stopped(pid_t pid, bool stopped) {
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + std::chrono::seconds(5);
    while ((thread_state(pid, pid) == 'T') != stopped) {
        if (clock::now() >= end) return false;
        sleep_ms(5);
    }
    return true;
}
