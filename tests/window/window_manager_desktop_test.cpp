// What the window does on a desktop, under each window manager of the suite, on two monitors
// side by side: the picture menu wholly on the screen with the window partly off it, and on the
// monitor the pointer is on; a stop with the menu open that leaves the pointer and the keyboard
// free; Return in the menu opened from the keyboard; the pointer's arrow over the window and the
// window's icon. One window manager started per case.
#include "menu_popup.h"
#include "under_window_manager.h"
#include "window_looks.h"

#include <X11/keysym.h>

#include <csignal>
#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <unistd.h>

namespace {

const Rect LEFT{0, 0, 1024, 768}, RIGHT{1024, 0, 1024, 768};
const std::vector<std::vector<std::string>> MONITORS = {
    {"--setmonitor", "*left", "1024/270x768/203+0+0", "screen"},
    {"--setmonitor", "right", "1024/270x768/203+1024+0", "none"}};

Rect common(const Rect& a, const Rect& b) {
    const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.width, b.x + b.width);
    const int bottom = std::min(a.y + a.height, b.y + b.height);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

class OnTheDesktop : public UnderWindowManager {
  protected:
    // The desktop on the two monitors, the console on the right one, and the editor, a job of
    // its own as a shell starts it, opened where the pointer is: on the left one.
    void open(const std::vector<std::string>& env = {}) {
        ASSERT_NO_FATAL_FAILURE(desktop(false, 2048, 768, MONITORS, {1300, 500, 300, 200}));
        x->move_pointer(800, 700);
        ASSERT_NO_FATAL_FAILURE(start_editor(env, {OWN_GROUP_BIN}));
        ASSERT_TRUE(synced());
        area = x->client_area(win);
    }

    // The window dragged by its title bar, as the user moves it, so that its corner would come
    // there; once the window manager has dealt with it, where the window is now. Each drag holds
    // the title bar at another point: two presses at one point of it within a double-click
    // time are a double click to metacity, which then drags nothing.
    Rect dragged_to(int left, int top) {
        const Rect before = x->client_area(win);
        area = before;
        const int from_x = before.x + before.width * (drags++ % 2 == 0 ? 1 : 2) / 3;
        const int from_y = title_bar_row();
        x->move_pointer(from_x, from_y);
        x->button(1, true);
        // At a hand's pace: a window manager follows the pointer as it reads its moves.
        constexpr int STEPS = 16, STEP_MS = 15;
        for (int i = 1; i <= STEPS; ++i) {
            sleep_ms(STEP_MS);
            x->move_pointer(from_x + (left - before.x) * i / STEPS,
                            from_y + (top - before.y) * i / STEPS);
        }
        sleep_ms(STEP_MS);
        x->button(1, false);
        // Some move the frame only at the release (fluxbox draws an outline meanwhile).
        wait_x(
            x->display(), [&] { return !(x->client_area(win) == before); }, 3000);
        EXPECT_TRUE(synced());
        area = x->client_area(win);
        return area;
    }

    int drags = 0;

    // The menu opened by a right press at that point of the screen: its popup's place.
    ::testing::AssertionResult menu_by_press(int px, int py, Rect* box) {
        x->click(px, py, 3);
        if (!menu_shown(true))
            return ::testing::AssertionFailure() << "no menu; stderr:\n" << app->err();
        *box = x->client_area(shown_menu(*x));
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult menu_shut() {
        type_keys({XK_Escape});
        if (menu_shown(false)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "Escape left the menu open";
    }

    // The top-level window (a frame, a panel) at that point of the screen.
    Window top_level_at(int px, int py) {
        int wx = 0, wy = 0;
        Window child = None;
        XTranslateCoordinates(x->display(), x->root(), x->root(), px, py, &wx, &wy, &child);
        return child;
    }
};

// The window partly off the screen's edge (dragged there), a right press near its corner on the
// screen: the menu opens wholly on the screen, flipped at the screen's edge.
TEST_P(OnTheDesktop, WithTheWindowPartlyOffTheScreenTheMenuOpensWhollyOnIt) {
    ASSERT_NO_FATAL_FAILURE(open());
    const struct {
        const char* off;
        int left, top; // asked for the window's corner
        bool right, bottom;
    } cases[] = {
        {"the bottom left corner", -150, 768 - 480 + 150, false, true},
        {"the bottom right corner", 2048 - 640 + 150, 768 - 480 + 150, true, true},
    };
    std::string kept; // the corners the window manager would not let the window go past
    int tried = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.off);
        const Rect a = dragged_to(c.left, c.top);
        const Rect screen{0, 0, 2048, 768};
        const bool off =
            (c.right ? a.x + a.width > screen.width : a.x < 0) && a.y + a.height > screen.height;
        if (!off) { // the window manager's to decide: said, and the next corner tried
            kept += std::string(kept.empty() ? "" : "; ") + c.off + ": dragged towards " +
                    std::to_string(c.left) + "," + std::to_string(c.top) + ", put at " + text(a);
            continue;
        }
        ++tried;
        // Clear of a panel along the screen's bottom (icewm's, fluxbox's), and still nearer the
        // edges than the menu is wide and high.
        const Rect shown = common(a, screen);
        const int px = c.right ? shown.x + shown.width - 40 : shown.x + 40;
        const int py = shown.y + shown.height - 40;
        ASSERT_EQ(top_level_at(px, py), top_level_of(*x, win))
            << "something else is at " << px << "," << py;
        Rect box;
        ASSERT_TRUE(menu_by_press(px, py, &box))
            << "pressed at " << px << "," << py << " in " << text(a);
        const Rect& monitor = c.right ? RIGHT : LEFT;
        EXPECT_TRUE(lies_within(box, monitor)) << text(box);
        EXPECT_EQ(box.x, c.right ? px - box.width : px) << text(box);
        EXPECT_EQ(box.y, py - box.height) << text(box);
        ASSERT_TRUE(menu_shut());
    }
    EXPECT_EQ(app->err(), "");
    if (tried == 0) GTEST_SKIP() << GetParam() << " keeps the window on the screen: " << kept;
    if (!kept.empty())
        std::cout << GetParam() << " kept the window on the screen at " << kept << "\n";
}

// The window across the edge between the monitors: a press by the edge opens the menu wholly on
// the monitor the pointer is on.
TEST_P(OnTheDesktop, OnTwoMonitorsTheMenuLiesOnThePointersMonitor) {
    ASSERT_NO_FATAL_FAILURE(open());
    const Rect a = dragged_to(700, 100);
    ASSERT_TRUE(a.x < 1024 - 200 && a.x + a.width > 1024 + 200)
        << "the window is not across the edge: " << text(a);
    const struct {
        const char* where;
        int px;
        const Rect& monitor;
        bool flipped_left;
    } cases[] = {
        {"on the left monitor by the edge", 1000, LEFT, true},
        {"on the right monitor by the edge", 1030, RIGHT, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const int py = a.y + 200;
        Rect box;
        ASSERT_TRUE(menu_by_press(c.px, py, &box));
        EXPECT_TRUE(lies_within(box, c.monitor)) << text(box);
        EXPECT_EQ(box.x, c.flipped_left ? c.px - box.width : c.px) << text(box);
        EXPECT_EQ(box.y, py) << text(box);
        ASSERT_TRUE(menu_shut());
    }
    EXPECT_EQ(app->err(), "");
}

// Stopped (TSTP to its job) while the menu is open, the editor lets the pointer and the keyboard
// go: another client can take them; continued, it goes on, and a pick works.
TEST_P(OnTheDesktop, StoppedWithTheMenuOpenLetsThePointerAndTheKeyboardGo) {
    ASSERT_NO_FATAL_FAILURE(open());
    const pid_t group = app->pid();
    ASSERT_EQ(getpgid(group), group);
    ASSERT_TRUE(say("I\nL\n", HINT));
    ASSERT_TRUE(waiting());
    x->click(sx(300), sy(200), 3);
    ASSERT_TRUE(menu_shown(true)) << "no menu; stderr:\n" << app->err();
    ASSERT_TRUE(stop_lets_go(x->display(), group, SIGTSTP));
    ASSERT_TRUE(pick(500, 100, echo(1, 500, 100)));
    ASSERT_TRUE(pick(600, 450, echo(2, 600, 450) + inserted('L', 500, 100, 600, 450, 15) + PROMPT));
    EXPECT_EQ(app->err(), "");
}

// With the keyboard given to the window through the window manager, the Menu key and Shift+F10
// open the menu at the pointer with its first entry lit, and Return chooses it: the picture is
// saved.
TEST_P(OnTheDesktop, ReturnInTheMenuOpenedFromTheKeyboardChoosesTheLitFirstEntry) {
    ASSERT_NO_FATAL_FAILURE(open());
    for (const MenuOpening& c : menu_openings()) {
        SCOPED_TRACE(c.what);
        ewmh::activate(*x, win);
        ASSERT_TRUE(await_focus(win)) << "the keyboard is with " << focus_holder();
        ASSERT_TRUE(synced()); // the window manager is done with it: no grab of its own is left
        ASSERT_NO_FATAL_FAILURE(return_chooses_the_lit_first_entry(
            c, 200, 150, [&](bool shown) { return menu_shown(shown); }));
    }
}

// Over the window the pointer is the arrow (left_ptr) of the theme the editor is told, not the
// window manager's cursor of its frame or the root; the window carries its icon at the panels'
// sizes.
TEST_P(OnTheDesktop, OverTheWindowThePointerIsTheArrowAndTheWindowCarriesItsIcon) {
    ASSERT_NO_FATAL_FAILURE(open({"XCURSOR_THEME=DMZ-White", "XCURSOR_SIZE=32"}));
    ASSERT_TRUE(watch_cursor(x->display()));
    const CursorLook want = theme_arrow("DMZ-White", 32);
    ASSERT_GT(want.width, 0) << "no arrow to compare with";
    const Rect c = x->client_area(console);
    x->move_pointer(c.x + 10, c.y + 10);
    ASSERT_FALSE(shown_cursor(x->display()) == want)
        << "the console shows the same arrow: nothing to tell apart";
    x->move_pointer(sx(100), sy(100));
    EXPECT_TRUE(shows_cursor(x->display(), want));
    EXPECT_EQ(icon_sizes(icon_items(x->display(), win)), (std::vector<long>{16, 32, 48, 64}));
}

INSTANTIATE_TEST_SUITE_P(Stock, OnTheDesktop,
                         ::testing::Values("openbox", "fluxbox", "icewm", "xfwm4", "metacity",
                                           "mutter", "kwin_x11", "i3"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
