// A window manager that ended without clearing the root's _NET_SUPPORTING_WM_CHECK (killed, or
// crashed) leaves it naming a window that is gone. The editor opens there as where no window
// manager runs: the window at its place, a line drawn, and nothing said on the error output.
#include "editor_window.h"

#include <X11/Xatom.h> // after gtest: X11 defines None

namespace {

class AfterAWindowManagerEnded : public EditorWindow {};

TEST_F(AfterAWindowManagerEnded, ItsCheckWindowLeftNamedOnTheRootIsNoWindowManager) {
    ASSERT_NO_FATAL_FAILURE(start_server());
    Display* d = x->display();
    const Window gone = XCreateSimpleWindow(d, x->root(), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(d, gone);
    const long named = static_cast<long>(gone);
    XChangeProperty(d, x->root(), XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&named), 1);
    XSync(d, False);

    ASSERT_NO_FATAL_FAILURE(start_editor());
    EXPECT_EQ(area, (Rect{0, 0, 640, 480})) << text(area);
    ASSERT_TRUE(insert('L', 10, 20, 200, 20, 15));
    // The line's put may wait for the frame's end, after the prompt: the line is awaited.
    expect_pixels({{100, 20, 0xFFFFFF, "the line's middle"}});
    ASSERT_TRUE(say("F\nS\n", PAUSE_PROMPT));
    app->close_input(); // the final pause returns at the end of input
    EXPECT_EQ(app->wait_exit(5000), 1);
    EXPECT_EQ(app->err(), "");
}

} // namespace
