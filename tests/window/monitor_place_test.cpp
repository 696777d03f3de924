// The window opens wholly on one monitor under stock window managers, with two RandR monitors
// that leave (0, 0) on neither, even where the window manager announces a work area that
// reaches one of them only: xfwm4 does when the server's output is the second monitor's.
#include "under_window_manager.h"

#include <X11/extensions/Xrandr.h>

namespace {

class OnAMonitor : public UnderWindowManager {
  protected:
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

    // The monitor the frame lies wholly on; nullptr when none.
    const Rect* holding(const std::vector<Rect>& screens, const Rect& r) {
        for (const Rect& m : screens)
            if (lies_within(r, m)) return &m;
        return nullptr;
    }
};

TEST_P(OnAMonitor, OpensWhollyOnOneMonitor) {
    // The primary on the right, 2560 x 1440, and a smaller one at the left, lower down; the
    // server's one output, "screen", goes with the left one. The console is on the left one.
    const std::vector<std::vector<std::string>> layout = {
        {"--setmonitor", "left", "1280/340x1024/270+0+416", "screen"},
        {"--setmonitor", "*right", "2560/680x1440/380+1280+0", "none"}};
    ASSERT_NO_FATAL_FAILURE(desktop(false, 3840, 1440, layout, {100, 900, 200, 200}));
    const std::vector<Rect> screens = monitors();
    ASSERT_EQ(screens.size(), 2u);
    x->move_pointer(2500, 700); // on the primary, where the user works

    ASSERT_NO_FATAL_FAILURE(start_editor());
    wait_x(
        x->display(), [&] { return holding(screens, outer()) != nullptr; }, 5000);
    ASSERT_TRUE(synced());
    const Rect f = outer();
    const Rect work = ewmh::work_area(*x);
    EXPECT_NE(holding(screens, f), nullptr)
        << "the frame at " << text(f) << " (work area " << text(work) << ")";
    EXPECT_EQ(x->client_area(win).width, 640);
}

INSTANTIATE_TEST_SUITE_P(Stock, OnAMonitor,
                         ::testing::Values("openbox", "fluxbox", "icewm", "xfwm4", "metacity",
                                           "mutter", "kwin_x11", "i3"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
