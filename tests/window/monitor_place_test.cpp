// The window opens wholly on one monitor under stock window managers, with two RandR monitors
// that leave (0, 0) on neither, even where the window manager announces a work area that
// reaches one of them only: xfwm4 does when the server's output is the second monitor's.
#include "editor_window.h"
#include "tests/support/desktop.h"

#include <X11/extensions/Xrandr.h>

namespace {

class OnAMonitor : public EditorWindow, public ::testing::WithParamInterface<const char*> {
  protected:
    Window find_editor_window() override {
        const Window w = ewmh::find_client(*x, WINDOW_TITLE, 5000);
        if (w) x->wait_viewable(w, true, 5000);
        return w;
    }

    // The monitors as RandR has them now.
    std::vector<Rect> monitors() {
        std::vector<Rect> found;
        int count = 0;
        XRRMonitorInfo* m = XRRGetMonitors(x->display(), x->root(), True, &count);
        for (int i = 0; m && i < count; ++i)
            found.push_back({m[i].x, m[i].y, m[i].width, m[i].height});
        if (m) XRRFreeMonitors(m);
        return found;
    }

    // The frame's place and size on the screen.
    Rect frame() {
        const Rect a = x->client_area(win), f = ewmh::frame_extents(*x, win);
        return {a.x - f.x, a.y - f.y, a.width + f.x + f.width, a.height + f.y + f.height};
    }

    // The monitor the frame lies wholly on; nullptr when none.
    const Rect* holding(const std::vector<Rect>& screens, const Rect& r) {
        for (const Rect& m : screens)
            if (lies_within(r, m)) return &m;
        return nullptr;
    }
};

TEST_P(OnAMonitor, OpensWhollyOnOneMonitor) {
    ASSERT_NO_FATAL_FAILURE(start_server(3840, 1440));
    // The primary on the right, 2560 x 1440, and a smaller one at the left, lower down; the
    // server's one output, "screen", goes with the left one.
    const std::vector<std::vector<std::string>> layout = {
        {"--setmonitor", "left", "1280/340x1024/270+0+416", "screen"},
        {"--setmonitor", "*right", "2560/680x1440/380+1280+0", "none"}};
    ASSERT_NO_FATAL_FAILURE(set_monitors(layout));
    const std::vector<Rect> screens = monitors();
    ASSERT_EQ(screens.size(), 2u);
    std::unique_ptr<WindowManager> wm;
    try {
        wm = std::make_unique<WindowManager>(*x, GetParam());
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    // A window of the test's own, through which the window manager's handling is awaited.
    const Window own = normal_window(*x, {100, 900, 200, 200}, "console");
    ASSERT_NE(own, 0u);
    x->move_pointer(2500, 700); // on the primary, where the user works

    ASSERT_NO_FATAL_FAILURE(start_editor());
    XSelectInput(x->display(), win, StructureNotifyMask | PropertyChangeMask);
    wait_x(
        x->display(), [&] { return holding(screens, frame()) != nullptr; }, 5000);
    // mutter puts "above" on through a toggle but never takes it off again.
    const bool mutter = std::string(GetParam()) == "mutter";
    ASSERT_TRUE(
        ewmh::sync(*x, own, nullptr, mutter ? "_NET_WM_STATE_SKIP_PAGER" : "_NET_WM_STATE_ABOVE"));
    const Rect f = frame();
    const Rect work = ewmh::work_area(*x);
    EXPECT_NE(holding(screens, f), nullptr)
        << "the frame at " << text(f) << " (work area " << text(work) << ")";
    EXPECT_EQ(x->client_area(win).width, 640);
}

// mutter ("mutter") and kwin ("kwin_x11") start here too, for a run by hand.
INSTANTIATE_TEST_SUITE_P(Stock, OnAMonitor,
                         ::testing::Values("openbox", "fluxbox", "metacity", "xfwm4", "icewm"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
