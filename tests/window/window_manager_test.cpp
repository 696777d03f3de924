// The window under stock window managers, each started in the test's own Xvfb: its place under a
// panel, the console's focus, the fixed size against maximise, fullscreen and resize, and the
// frame's presses, minimise and close; under sway's XWayland; with no window manager at all. One
// editor run per check group and window manager (the menu's and the looks' cases on a desktop:
// window_manager_desktop_test.cpp).

#include "menu_popup.h"
#include "tests/support/thread_sleeps.h"
#include "under_window_manager.h"
#include "window_looks.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <unistd.h>

namespace {

// Another program's request for another size, and what it does to the window when obeyed.
struct SizeRequest {
    const char* name;
    void (*send)(XServer& x, Window w);
    const char* obeyed_by; // the window managers that carry it out, in spite of the size hints
};

const SizeRequest SIZE_REQUESTS[] = {
    {"maximise",
     [](XServer& x, Window w) {
         ewmh::add_state(x, w, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
     },
     "fluxbox"},
    {"fullscreen", [](XServer& x, Window w) { ewmh::add_state(x, w, "_NET_WM_STATE_FULLSCREEN"); },
     "fluxbox xfwm4 icewm kwin_x11"},
    {"resize",
     [](XServer& x, Window w) {
         XResizeWindow(x.display(), w, 800, 600);
         XFlush(x.display());
     },
     "fluxbox icewm"},
    // Fullscreen while shaded: the size comes with the unshade, when no request is pending.
    {"shade, fullscreen, unshade",
     [](XServer& x, Window w) {
         ewmh::add_state(x, w, "_NET_WM_STATE_SHADED");
         ewmh::add_state(x, w, "_NET_WM_STATE_FULLSCREEN");
         ewmh::remove_state(x, w, "_NET_WM_STATE_SHADED");
     },
     "fluxbox xfwm4 icewm kwin_x11"},
};

// The stock key bindings that change the size, pressed while the window has the focus.
struct KeyRequest {
    const char* name;
    const char* key;       // with Alt held
    const char* obeyed_by; // the window managers that bind it
};

const KeyRequest KEY_REQUESTS[] = {
    {"alt+F10, maximise", "F10", "fluxbox"},
    {"alt+F11, fullscreen", "F11", "fluxbox"},
};

// a's frame is stacked above b's, as the server has them now.
bool stacked_above(XServer& x, Window a, Window b) {
    const Window top_a = top_level_of(x, a), top_b = top_level_of(x, b);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    int at_a = -1, at_b = -1; // bottom first
    if (XQueryTree(x.display(), x.root(), &root, &parent, &children, &count))
        for (unsigned i = 0; i < count; ++i) {
            if (children[i] == top_a) at_a = int(i);
            if (children[i] == top_b) at_b = int(i);
        }
    if (children) XFree(children);
    return at_a >= 0 && at_b >= 0 && at_a > at_b;
}

// Until a's frame is stacked above b's: the root's restacks are what is awaited.
bool comes_above(XServer& x, Window a, Window b) {
    XWindowAttributes root{};
    XGetWindowAttributes(x.display(), x.root(), &root);
    XSelectInput(x.display(), x.root(), root.your_event_mask | SubstructureNotifyMask);
    return wait_x(
        x.display(), [&] { return stacked_above(x, a, b); }, 5000);
}

} // namespace

// Opened under a panel at the top while the console has the focus: the outer corner is at the
// work area's corner, the size is 640 x 480 and fixed, and the next key still goes to the console.
TEST_P(UnderWindowManager, OpensUnderThePanelWithoutTakingTheFocus) {
    ASSERT_NO_FATAL_FAILURE(desktop(true));
    ASSERT_NO_FATAL_FAILURE(start_editor());
    ASSERT_TRUE(synced()); // whatever the window manager does on the map is done
    const Rect work = ewmh::work_area(*x);
    ASSERT_EQ(work.y, PANEL) << "the panel reserved no room";
    const Rect o = outer();
    EXPECT_EQ(o.x, work.x);
    EXPECT_EQ(o.y, work.y) << "the title bar is under the panel";
    EXPECT_EQ(area.width, 640);
    EXPECT_EQ(area.height, 480);
    int w = 0, h = 0;
    EXPECT_TRUE(x->fixed_size(win, &w, &h));
    EXPECT_NE(ewmh::active(*x), win) << "the window took the focus";
    EXPECT_TRUE(console_has_keyboard())
        << "a key typed at the console went elsewhere: to " << focus_holder();
    // ICCCM's globally active input: the window manager offers the keyboard, never gives it.
    XWMHints* hints = XGetWMHints(x->display(), win);
    ASSERT_NE(hints, nullptr);
    EXPECT_TRUE((hints->flags & InputHint) && !hints->input);
    XFree(hints);
    Atom* protocols = nullptr;
    int count = 0;
    ASSERT_TRUE(XGetWMProtocols(x->display(), win, &protocols, &count));
    const Atom take_focus = XInternAtom(x->display(), "WM_TAKE_FOCUS", False);
    EXPECT_NE(std::find(protocols, protocols + count, take_focus), protocols + count)
        << "no WM_TAKE_FOCUS among the protocols";
    XFree(protocols);
    screenshot();
}

// Maximise, fullscreen and resize are undone at once: 640 x 480 at its place (where the user
// moved it), picture intact.
TEST_P(UnderWindowManager, KeepsItsSizeAndPlace) {
    ASSERT_NO_FATAL_FAILURE(desktop(false));
    ASSERT_NO_FATAL_FAILURE(start_editor());
    own_pixels = compositing(); // the picture kept is the window's (under_window_manager.h)
    ASSERT_TRUE(say("C\n14\n", "Cor Selecionada: 14\n" + PROMPT));
    ASSERT_TRUE(insert('R', 1, 1, 638, 478, 14));
    const std::vector<PixelCase> picture = {{1, 1, rgb_of(14), "rectangle corner"},
                                            {638, 478, rgb_of(14), "rectangle corner"},
                                            {320, 240, 0, "black inside"},
                                            {639, 479, 0, "black outside"}};
    ASSERT_NO_FATAL_FAILURE(expect_pixels(picture));
    // Moved first (a move is the user's to make): a size change is undone to the new place.
    XMoveWindow(x->display(), win, 40, 30); // clear of the console still
    XFlush(x->display());
    ASSERT_TRUE(wait_x(
        x->display(), [&] { return outer().x == 40 && outer().y == 30; }, 3000))
        << "not moved: outer corner at " << outer().x << "," << outer().y;
    area = x->client_area(win);
    const Rect place = area;
    for (const SizeRequest& r : SIZE_REQUESTS) {
        SCOPED_TRACE(r.name);
        r.send(*x, win);
        const bool resized = comes_back(place, picture);
        EXPECT_EQ(resized, obeys(r.obeyed_by))
            << (resized ? "the window manager resized the window" : "nothing was resized");
    }
    for (const KeyRequest& k : KEY_REQUESTS) {
        if (!obeys(k.obeyed_by)) continue; // not bound there
        SCOPED_TRACE(k.name);
        ewmh::activate(*x, win);
        ASSERT_TRUE(wait_x(
            x->display(), [&] { return ewmh::active(*x) == win; }, 5000));
        chord(*x, "Alt_L", k.key);
        EXPECT_TRUE(comes_back(place, picture)) << "the key changed nothing to undo";
    }
    screenshot();
    // Still the same window for picks.
    ASSERT_TRUE(insert('L', 10, 400, 600, 400, 14));
}

// Through the frame: a press that focuses the window ends the pick at its point, title-bar
// presses do not, minimise and restore keep the picture, and the manager's close shortcut ends
// the run.
TEST_P(UnderWindowManager, PicksMinimisesAndClosesThroughTheFrame) {
    ASSERT_NO_FATAL_FAILURE(desktop(false));
    ASSERT_NO_FATAL_FAILURE(start_editor());
    own_pixels = compositing(); // the picture kept is the window's (under_window_manager.h)
    ASSERT_TRUE(say("I\n", TYPE_PROMPT));
    ASSERT_TRUE(say("L\n", HINT));
    const Rect frame = ewmh::frame_extents(*x, win);
    ASSERT_GT(frame.y, 0) << "no title bar";
    // The title-bar presses come before the press that must end the pick, so its point says
    // which ended it.
    const std::size_t from = app->out().size();
    // Each press well over a double-click time after the one before: the manager would take a
    // second title-bar press within it as a double click (a shade or a maximise), and xfwm4
    // drops a focusing press that comes within it.
    constexpr int APART_MS = 600;
    x->click(area.x + 200, area.y - frame.y / 2);
    sleep_ms(APART_MS);
    x->click(area.x + 320, area.y - frame.y / 2);
    sleep_ms(APART_MS);

    ewmh::activate(*x, console);
    ASSERT_TRUE(wait_x(
        x->display(), [&] { return ewmh::active(*x) == console; }, 5000));
    ASSERT_TRUE(pick(100, 50, echo(1, 100, 50))) << "the focusing press did not end the pick";
    EXPECT_EQ(app->out().substr(from), echo(1, 100, 50)) << "a title-bar press ended the pick";
    ASSERT_TRUE(pick(300, 250, echo(2, 300, 250) + inserted('L', 100, 50, 300, 250, 15) + PROMPT));
    const std::vector<PixelCase> picture = {
        {100, 50, 0xFFFFFF, "line end"}, {300, 250, 0xFFFFFF, "line end"}, {300, 50, 0, "black"}};
    ASSERT_NO_FATAL_FAILURE(expect_pixels(picture));

    ewmh::iconify(*x, win);
    ASSERT_TRUE(wait_x(
        x->display(), [&] { return ewmh::iconic(*x, win); }, 5000))
        << "not minimised";
    ewmh::activate(*x, win);
    ASSERT_TRUE(wait_x(
        x->display(), [&] { return !ewmh::iconic(*x, win); }, 5000))
        << "not restored";
    const Rect place = area;
    EXPECT_TRUE(wait_x(
        x->display(), [&] { return x->client_area(win) == place; }, 3000))
        << "restored elsewhere: " << x->client_area(win).x << "," << x->client_area(win).y;
    expect_pixels(picture);
    screenshot("-restored");

    // The close shortcut, while the window has the focus.
    ewmh::activate(*x, win);
    ASSERT_TRUE(wait_x(
        x->display(), [&] { return ewmh::active(*x) == win; }, 5000));
    const std::string before = app->out();
    chord(*x, "Alt_L", "F4");
    EXPECT_EQ(app->wait_exit(5000), 0);
    EXPECT_EQ(app->out(), before);
}

// The window moved under a pointer that stays where it is: a press there is at the point under the
// pointer now, not where the pointer last moved to, whoever moves the window. The size hints'
// place follows the window.
TEST_P(UnderWindowManager, AStillPressAfterAMoveEchoesItsOwnPoint) {
    ASSERT_NO_FATAL_FAILURE(desktop(false));
    ASSERT_NO_FATAL_FAILURE(start_editor());
    ASSERT_TRUE(say("I\n", TYPE_PROMPT));
    ASSERT_TRUE(say("L\n", HINT));
    const int px = sx(300), py = sy(200); // the pointer's resting place on the screen
    x->move_pointer(px, py);
    struct Move {
        const char* how;
        std::function<void(int, int)> to;
        int left, top;
    };
    const Move moves[] = {
        {"a pager's move", [&](int l, int t) { ewmh::move(*x, win, l, t); }, 60, 40},
        {"a program's XMoveWindow",
         [&](int l, int t) {
             XMoveWindow(x->display(), win, l, t);
             XFlush(x->display());
         },
         120, 90},
    };
    std::vector<std::pair<int, int>> points;
    for (const Move& m : moves) {
        SCOPED_TRACE(m.how);
        m.to(m.left, m.top);
        ASSERT_TRUE(wait_x(
            x->display(), [&] { return outer().x == m.left && outer().y == m.top; }, 3000))
            << "not moved: outer corner at " << outer().x << "," << outer().y;
        area = x->client_area(win);
        XSizeHints hints{};
        long supplied = 0;
        ASSERT_TRUE(XGetWMNormalHints(x->display(), win, &hints, &supplied));
        if (hints.flags & (USPosition | PPosition)) {
            EXPECT_TRUE(wait_x(
                x->display(),
                [&] {
                    XGetWMNormalHints(x->display(), win, &hints, &supplied);
                    return hints.x == m.left && hints.y == m.top;
                },
                2000))
                << "the size hints claim " << hints.x << "," << hints.y;
        }
        points.emplace_back(px - area.x, py - area.y);
        ASSERT_TRUE(waiting());
        const std::size_t from = app->out().size();
        x->button(1, true);
        x->button(1, false);
        const auto [ex, ey] = points.back();
        const std::string want =
            points.size() == 1
                ? echo(1, ex, ey)
                : echo(2, ex, ey) + inserted('L', points[0].first, points[0].second, ex, ey, 15) +
                      PROMPT;
        ASSERT_TRUE(app->wait_output(want, 5000, from)) << "stdout:\n" << app->out();
    }
}

// Opened while a console that covers the whole work area has the focus: the window shows above
// it, the console keeps the keyboard; a second editor opened at the same place shows above the
// first, and takes the presses made on it.
TEST_P(UnderWindowManager, OpensVisibleOverTheActiveConsole) {
    ASSERT_NO_FATAL_FAILURE(desktop(true));
    ewmh::add_state(*x, console, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
    ASSERT_TRUE(wait_x(
        x->display(), [&] { return x->client_area(console).width > 900; }, 5000))
        << "the console was not maximised";
    ASSERT_NO_FATAL_FAILURE(start_editor());
    // Toggling a state of the console to learn that the window manager is done would restack
    // the console itself: the window is awaited at its place instead, and looked at on the
    // screen, where the console's grey shows if it is below; once more after the console has
    // taken a key, when it must still be stacked above the console. mutter stacks a new window
    // that does not take the keyboard below the active one, and the window raises itself over
    // it then; mutter fades it in, and a frame of the screen shown before that may show the
    // picture already: the stacking is awaited first, and the picture again after the key.
    const Rect work = ewmh::work_area(*x);
    EXPECT_TRUE(wait_x(
        x->display(), [&] { return outer().x == work.x && outer().y == work.y; }, 3000));
    area = x->client_area(win);
    EXPECT_TRUE(comes_above(*x, win, console)) << "the window stays below the console";
    const std::vector<PixelCase> shown = {
        {0, 0, 0, "corner"}, {639, 479, 0, "corner"}, {320, 240, 0, "middle"}};
    expect_pixels(shown);
    EXPECT_TRUE(console_has_keyboard())
        << "a key typed at the console went elsewhere: to " << focus_holder();
    EXPECT_TRUE(stacked_above(*x, win, console)) << "the console's key raised it over the window";
    expect_pixels(shown);
    ASSERT_TRUE(say("C\n14\n", "Cor Selecionada: 14\n" + PROMPT));
    ASSERT_TRUE(insert('R', 1, 1, 638, 478, 14));
    ewmh::activate(*x, console);
    ASSERT_TRUE(wait_x(
        x->display(), [&] { return ewmh::active(*x) == console; }, 5000));

    TempDir second_dir;
    write_file(second_dir.file("editor-cfg.txt"), CONFIG);
    Child second(VELMORA_BIN, second_dir.path,
                 {x->env(), "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", LEAK_SUPPRESSIONS});
    ASSERT_TRUE(second.wait_output(PROMPT, 10000)) << second.err();
    Window other = 0;
    ASSERT_TRUE(wait_x(
        x->display(),
        [&] {
            for (Window w : ewmh::clients(*x))
                if (w != win && x->title(w) == WINDOW_TITLE) other = w;
            return other != 0;
        },
        5000));
    const Rect first_area = area;
    x->wait_viewable(other, true, 5000);
    area = x->client_area(other);
    EXPECT_TRUE(comes_above(*x, other, console)) << "the second window stays below the console";
    const std::vector<PixelCase> second_shown = {
        {1, 1, 0, "the first window's rectangle: the second is below it"}, {320, 240, 0, "middle"}};
    expect_pixels(second_shown);
    EXPECT_TRUE(console_has_keyboard())
        << "a key typed at the console went elsewhere: to " << focus_holder();
    EXPECT_TRUE(stacked_above(*x, other, console))
        << "the console's key raised it over the second window";
    expect_pixels(second_shown);
    second.write("I\nL\n");
    ASSERT_TRUE(second.wait_output(HINT, 5000));
    const std::string first_before = app->out();
    ASSERT_TRUE(await_asleep(second.pid(), second.pid())) << "the second editor never waited";
    const std::size_t from = second.out().size();
    x->click(area.x + 50, area.y + 60);
    EXPECT_TRUE(second.wait_output(echo(1, 50, 60), 5000, from)) << second.out();
    EXPECT_EQ(app->out(), first_before);
    area = first_area;
}

// Under the window managers whose title bar shades the window on a double click and that bind
// alt+F11 to fullscreen, all by real input: shaded, fullscreen while shaded, unshaded. The window
// is back at its size and place, below its title bar, and a press echoes its point.
class ShadedThroughTheTitleBar : public UnderWindowManager {};

TEST_P(ShadedThroughTheTitleBar, KeepsItsSizeThroughTheFullscreenKey) {
    ASSERT_NO_FATAL_FAILURE(desktop(false));
    ASSERT_NO_FATAL_FAILURE(start_editor());
    ASSERT_TRUE(say("I\n", TYPE_PROMPT));
    ASSERT_TRUE(say("L\n", HINT));
    const Rect place = area, frame = ewmh::frame_extents(*x, win);
    ASSERT_GT(frame.y, 0) << "no title bar";
    const std::vector<PixelCase> picture = {{0, 0, 0, "corner"}, {639, 479, 0, "corner"}};
    auto double_click_title = [&] { // as a hand makes it: the presses some 50 ms apart
        x->move_pointer(place.x + 300, place.y - frame.y / 2);
        for (int i = 0; i < 2; ++i) {
            x->button(1, true);
            sleep_ms(25);
            x->button(1, false);
            sleep_ms(25);
        }
    };
    auto shaded = [&] { return ewmh::has_state(*x, win, "_NET_WM_STATE_SHADED"); };
    ewmh::activate(*x, win); // the first press on the title bar would be the focusing one
    ASSERT_TRUE(wait_x(
        x->display(), [&] { return ewmh::active(*x) == win; }, 5000));
    ASSERT_TRUE(synced());
    double_click_title();
    ASSERT_TRUE(wait_x(x->display(), shaded, 3000)) << "not shaded";
    bool resized = false;
    chord(*x, "Alt_L", "F11");
    EXPECT_TRUE(wait_x(
        x->display(), [&] { return resized; }, 3000,
        [&](const XEvent& e) {
            resized |= e.type == ConfigureNotify && e.xconfigure.window == win &&
                       e.xconfigure.width != 640;
        }))
        << "alt+F11 changed nothing";
    ASSERT_TRUE(synced());
    ASSERT_TRUE(shaded()) << "alt+F11 unshaded it";
    sleep_ms(400); // a double-click time after the first, which the next press would end
    double_click_title();
    ASSERT_TRUE(wait_x(
        x->display(), [&] { return !shaded(); }, 3000))
        << "not unshaded";
    comes_back(place, picture);
    ASSERT_TRUE(waiting());
    const std::size_t from = app->out().size();
    x->click(place.x + 250, place.y + 200);
    EXPECT_TRUE(app->wait_output(echo(1, 250, 200), 5000, from)) << "stdout:\n" << app->out();
}

INSTANTIATE_TEST_SUITE_P(Stock, ShadedThroughTheTitleBar, ::testing::Values("fluxbox"),
                         [](const auto& info) { return std::string(info.param); });

// i3 places and sizes a window its own way: UnderI3, below, has its cases.
INSTANTIATE_TEST_SUITE_P(Stock, UnderWindowManager,
                         ::testing::Values("openbox", "fluxbox", "icewm", "xfwm4", "metacity",
                                           "mutter", "kwin_x11"),
                         [](const auto& info) { return std::string(info.param); });

// The window as a pointing surface for the console, under each window manager of the suite: a
// press in the drawing area raises the window but leaves the keyboard where it is, so that the
// command typed after a pick goes to the console; the keyboard comes to the window when the
// user gives it through the window manager, and its keys work then.
class PointingSurface : public UnderWindowManager {
  protected:
    // The server's time now, as the change of a property of the console's tells it; CurrentTime
    // when no notice of it came.
    Time server_time() {
        static long ticks = 0;
        const Atom tick = XInternAtom(x->display(), "_VELMORA_TEST_TICK", False);
        ++ticks;
        XChangeProperty(x->display(), console, tick, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&ticks), 1);
        XFlush(x->display());
        Time told = CurrentTime;
        wait_x(
            x->display(), [&] { return told != CurrentTime; }, 2000,
            [&](const XEvent& e) {
                if (e.type == PropertyNotify && e.xproperty.window == console &&
                    e.xproperty.atom == tick)
                    told = e.xproperty.time;
            });
        return told;
    }

    // Until the server's clock is past the millisecond it is in now: input brings it up to date
    // (a move of the pointer to where it is).
    bool next_server_millisecond() {
        Time first = CurrentTime;
        for (int tries = 0; tries < 1000; ++tries) {
            XTestFakeRelativeMotionEvent(x->display(), 0, 0, CurrentTime);
            const Time now = server_time();
            if (now == CurrentTime) return false;
            if (first == CurrentTime)
                first = now;
            else if (now != first)
                return true;
        }
        return false;
    }

    // Until the server has handled the last click's release. A window manager that holds the
    // pointer on a press while it decides (mutter's click-to-focus grab) freezes it: what the
    // pointer does meanwhile waits in the server, a click sent next included, and under load
    // mutter lets the press through only after it has answered later requests, so that the
    // next click's press came while the pointer was still held, and mutter took no title-bar
    // click from it. A frozen pointer still holds the button down.
    bool buttons_let_go() {
        constexpr unsigned BUTTONS =
            Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask;
        for (int tries = 0; tries < 250; ++tries) {
            Window root = None, child = None;
            int rx = 0, ry = 0, wx = 0, wy = 0;
            unsigned mask = 0;
            if (XQueryPointer(x->display(), x->root(), &root, &child, &rx, &ry, &wx, &wy, &mask) &&
                !(mask & BUTTONS))
                return true;
            sleep_ms(20);
        }
        return false;
    }
};

// A window of the test's own over the right of the picture, the console active; a pick in the
// picture's free part raises the window over it, and the keyboard stays with the console: a key
// typed then goes there.
TEST_P(PointingSurface, APickRaisesTheWindowAndLeavesTheKeyboardWithTheConsole) {
    ASSERT_NO_FATAL_FAILURE(desktop(false));
    ASSERT_NO_FATAL_FAILURE(start_editor());
    const Window cover =
        normal_window(*x, {area.x + 340, area.y + 120, 400, 300}, "cover", true); // i3 floats it
    ASSERT_NE(cover, 0u) << "the covering window was not shown";
    // Used last before the console, which is at the front now.
    ewmh::activate(*x, cover);
    ASSERT_TRUE(wait_x(
        x->display(), [&] { return ewmh::active(*x) == cover; }, 5000));
    ewmh::activate(*x, console);
    ASSERT_TRUE(wait_x(
        x->display(), [&] { return ewmh::active(*x) == console; }, 5000));
    ASSERT_TRUE(synced());
    area = x->client_area(win);
    const Rect c = x->client_area(cover);
    // A picture point under the cover; the pick is at the picture's corner, clear of it.
    const int ux = c.x + 10 - area.x, uy = c.y + 10 - area.y;
    ASSERT_TRUE(ux > 20 && uy > 20 && ux < 640 && uy < 480) << "the cover is off the picture";
    expect_pixels({{ux, uy, NORMAL_WINDOW_RGB, "the cover over the picture"}});
    ASSERT_FALSE(HasFailure()) << "the cover is not over the picture";
    ASSERT_TRUE(say("I\n", TYPE_PROMPT));
    ASSERT_TRUE(say("L\n", HINT));
    ASSERT_TRUE(pick(10, 10, echo(1, 10, 10)));
    ASSERT_TRUE(synced()); // the window manager has dealt with the press
    expect_pixels({{ux, uy, 0, "the picture where the cover was: the window is raised"}});
    EXPECT_EQ(focused(), console) << "the keyboard is with " << focus_holder();
    EXPECT_TRUE(console_has_keyboard())
        << "a key typed after the pick went elsewhere: to " << focus_holder();
    // The pick goes on and ends as before.
    ASSERT_TRUE(pick(30, 10, echo(2, 30, 10) + inserted('L', 10, 10, 30, 10, 15) + PROMPT));
    EXPECT_TRUE(console_has_keyboard())
        << "a key typed after the pick went elsewhere: to " << focus_holder();
}

// The user gives the window the keyboard through the window manager, each time after a press in
// the drawing area has left it with the console: with a click on its title bar, or a pager's
// activation stamped with the server's time (as `wmctrl -a` asks). Ctrl+S saves then. i3 counts the
// window focused after the press, whose offer of the keyboard the window declined, and answers no
// activation of it: the window takes the keyboard itself there.
TEST_P(PointingSurface, AfterAPressTheTitleBarOrAnActivationGivesTheKeyboardAndCtrlSThenSaves) {
    ASSERT_NO_FATAL_FAILURE(desktop(false));
    ASSERT_NO_FATAL_FAILURE(start_editor());
    ASSERT_TRUE(synced());
    const Rect f = frame();
    ASSERT_LT(f.y, area.y) << "no title bar";
    struct Giving {
        const char* how;
        std::function<void()> give;
        const char* saved;
    };
    const Giving ways[] = {
        {"a click on the title bar", [&] { x->click(area.x + 200, title_bar_row()); },
         "desenho.png"},
        {"a pager's activation", [&] { ewmh::activate(*x, win, 2, server_time()); },
         "desenho-2.png"},
    };
    for (const Giving& g : ways) {
        SCOPED_TRACE(g.how);
        ewmh::activate(*x, console);
        ASSERT_TRUE(await_focus(console)) << "the keyboard is with " << focus_holder();
        x->click(sx(320), sy(240));
        ASSERT_TRUE(buttons_let_go()) << "the window manager still holds the press";
        ASSERT_TRUE(synced());
        EXPECT_EQ(focused(), console)
            << "a press in the drawing area gave the keyboard to " << focus_holder();
        // In a later millisecond than that press, as a hand's would be: the press an offer of
        // the keyboard is for is told by its time.
        ASSERT_TRUE(next_server_millisecond());
        g.give();
        ASSERT_TRUE(await_focus(win)) << "the keyboard is with " << focus_holder();
        ASSERT_TRUE(synced()); // the window manager is done with it: no grab of its own is left
        const std::size_t from = app->err().size();
        type_keys({XK_Control_L, XK_s});
        ASSERT_TRUE(app->wait_error("\n", 5000, from)) << "no line on stderr after Ctrl+S";
        EXPECT_EQ(app->err().substr(from), std::string("Picture saved as ") + g.saved + "\n");
    }
}

// The first right press on the window, inactive, opens the menu; Escape shuts it, and the
// keyboard is with the console again.
TEST_P(PointingSurface, TheFirstRightPressOnTheInactiveWindowOpensTheMenu) {
    ASSERT_NO_FATAL_FAILURE(desktop(false));
    ASSERT_NO_FATAL_FAILURE(start_editor());
    ASSERT_TRUE(synced());
    ASSERT_NE(ewmh::active(*x), win);
    x->click(sx(300), sy(200), 3);
    ASSERT_TRUE(menu_shown(true)) << "no menu after the first right press; stderr:\n" << app->err();
    x->key("Escape");
    ASSERT_TRUE(menu_shown(false)) << "Escape left the menu open";
    ASSERT_TRUE(synced());
    EXPECT_EQ(focused(), console) << "the keyboard is with " << focus_holder();
    EXPECT_TRUE(console_has_keyboard())
        << "a key typed after the menu went elsewhere: to " << focus_holder();
}

INSTANTIATE_TEST_SUITE_P(Stock, PointingSurface,
                         ::testing::Values("openbox", "fluxbox", "icewm", "xfwm4", "metacity",
                                           "mutter", "kwin_x11", "i3"),
                         [](const auto& info) { return std::string(info.param); });

// Where the focus follows the pointer, as the user chose (i3's default), the keyboard follows it
// into the window and out again; a pick there leaves it with the window.
class FollowingThePointer : public PointingSurface {};

TEST_P(FollowingThePointer, TheKeyboardFollowsThePointer) {
    ASSERT_NO_FATAL_FAILURE(desktop(false));
    ASSERT_NO_FATAL_FAILURE(start_editor());
    ASSERT_TRUE(say("I\n", TYPE_PROMPT));
    ASSERT_TRUE(say("L\n", HINT));
    // On the console beside the window (i3 tiles it over the screen; the window floats in the
    // middle), then into the window and out again.
    const Rect c = x->client_area(console);
    x->move_pointer(c.x + 5, c.y + 5);
    ASSERT_TRUE(await_focus(console)) << "the keyboard is with " << focus_holder();
    x->move_pointer(sx(100), sy(100));
    ASSERT_TRUE(await_focus(win)) << "the keyboard is with " << focus_holder();
    ASSERT_TRUE(pick(100, 100, echo(1, 100, 100)));
    ASSERT_TRUE(synced());
    EXPECT_EQ(focused(), win) << "the keyboard is with " << focus_holder();
    x->move_pointer(c.x + 5, c.y + 5);
    EXPECT_TRUE(await_focus(console)) << "the keyboard is with " << focus_holder();
}

INSTANTIATE_TEST_SUITE_P(Stock, FollowingThePointer, ::testing::Values("i3-follows-mouse"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// With no window manager at all SDL would hand its window the focus itself.
class WithoutWindowManager : public EditorWindow {};

TEST_F(WithoutWindowManager, TheConsoleKeepsTheFocus) {
    ASSERT_NO_FATAL_FAILURE(start_server());
    Window console = normal_window(*x, {700, 500, 200, 200}, "console");
    ASSERT_NE(console, 0u);
    x->focus(console);
    ASSERT_NO_FATAL_FAILURE(start_editor());
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x->display(), &focus, &revert);
    EXPECT_EQ(focus, console);
}

// Another program destroys the window outright (as `xdotool windowclose` does): that is a close,
// status 0 and nothing more said, whatever request was under way for it.
TEST_F(WithoutWindowManager, AWindowDestroyedByAnotherProgramIsAClose) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(say("I\n", TYPE_PROMPT));
    ASSERT_TRUE(say("L\n", HINT));
    const std::string before = app->out();
    x->destroy(win);
    EXPECT_EQ(app->wait_exit(5000), 0);
    EXPECT_EQ(app->out(), before);
    EXPECT_EQ(app->err(), "");
}

// Two monitors that leave (0, 0) on neither, laid out through RandR as `xrandr --setmonitor`
// does: the window opens at the corner of the monitor the pointer is on, else of the primary.
TEST_F(WithoutWindowManager, OpensOnAMonitorThatIsThere) {
    ASSERT_NO_FATAL_FAILURE(start_server(2560, 1440));
    // The primary takes Xvfb's one output, "screen", and with it the place of the monitor that
    // covered the whole screen; the other has none.
    const std::vector<std::vector<std::string>> monitors = {
        {"--setmonitor", "*right", "1280/340x1024/270+1280+0", "screen"},
        {"--setmonitor", "left", "1280/340x1024/270+0+416", "none"}};
    ASSERT_NO_FATAL_FAILURE(set_monitors(monitors));
    struct Case {
        const char* pointer_on;
        int px, py;
        Rect expected;
    };
    const Case cases[] = {
        {"the left monitor", 100, 1000, {0, 416, 640, 480}},
        {"the right monitor", 2000, 500, {1280, 0, 640, 480}},
        {"no monitor: the primary", 100, 100, {1280, 0, 640, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer_on);
        x->move_pointer(c.px, c.py);
        ASSERT_NO_FATAL_FAILURE(start_editor());
        EXPECT_EQ(area, c.expected) << "at " << area.x << "," << area.y;
        app.reset();
        x->wait_viewable(win, false, 5000);
    }
}

// At a desktop scale of 2 the picture is shown twice as big, each pixel a crisp 2 x 2 square,
// and a press maps back to the picture's pixel; the scale comes from GDK_SCALE or from Xft.dpi
// over 96, rounded down, and VELMORA_SCALE=1 turns it off.
TEST_F(WithoutWindowManager, ZoomsThePictureToTheDesktopScale) {
    ASSERT_NO_FATAL_FAILURE(start_server(1600, 1200));
    struct Case {
        const char* what;
        std::vector<std::string> env;
        const char* resources; // the root's RESOURCE_MANAGER, as xrdb sets it
        int zoom;
    };
    const Case cases[] = {
        {"Xft.dpi 144", {}, "Xft.dpi:\t144\n", 1},
        {"VELMORA_SCALE=1 over GDK_SCALE=2", {"GDK_SCALE=2", "VELMORA_SCALE=1"}, "", 1},
        {"Xft.dpi 192", {}, "Xft.antialias:\t1\nXft.dpi:\t192\n", 2},
        {"GDK_SCALE=2", {"GDK_SCALE=2"}, "", 2}, // last: the picture is checked below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.reset();
        x->set_resources(c.resources);
        ASSERT_NO_FATAL_FAILURE(start_editor(c.env));
        EXPECT_EQ(area.width, 640 * c.zoom);
        EXPECT_EQ(area.height, 480 * c.zoom);
        int w = 0, h = 0;
        EXPECT_TRUE(x->fixed_size(win, &w, &h));
        EXPECT_EQ(w, 640 * c.zoom);
    }
    ASSERT_TRUE(say("I\n", TYPE_PROMPT));
    ASSERT_TRUE(say("L\n", HINT));
    // The device pixel (2x+1, 2y+1), the lower right one of the picture pixel's square.
    auto press = [&](int px, int py, const std::string& until) {
        if (!waiting()) return false;
        const std::size_t from = app->out().size();
        x->click(area.x + 2 * px + 1, area.y + 2 * py + 1);
        return app->wait_output(until, 5000, from);
    };
    ASSERT_TRUE(press(10, 20, echo(1, 10, 20))) << app->out();
    ASSERT_TRUE(press(600, 20, echo(2, 600, 20) + inserted('L', 10, 20, 600, 20, 15) + PROMPT))
        << app->out();
    x->move_pointer(0, 0); // off the pixels looked at
    Shot shot;
    auto lit = [&] {
        shot = x->grab(area);
        for (int dx = 20; dx <= 1201; ++dx)
            if (shot.at(dx, 40) != 0xFFFFFF || shot.at(dx, 41) != 0xFFFFFF) return false;
        return true;
    };
    bool all_lit = lit();
    for (int tries = 0; !all_lit && tries < 100; ++tries) { // the window thread paints soon after
        sleep_ms(20);
        all_lit = lit();
    }
    EXPECT_TRUE(all_lit) << "a device pixel of the line is not lit";
    for (int dx : {19, 1202})
        for (int dy : {40, 41})
            EXPECT_EQ(shot.at(dx, dy), 0u) << "lit beside the line at device " << dx << "," << dy;
    for (int dy : {39, 42})
        EXPECT_EQ(shot.at(600, dy), 0u) << "lit above or below the line at device row " << dy;
}

// The window on sway's XWayland (sway nested in the test's server; XWayland is sway's X server):
// it has the keyboard where sway gives it, a pick raises it, the first right press on it opens
// the menu, and the first left press on an entry, made after the pointer came onto the menu in
// one move, chooses that entry; a stop with the menu open, the menu opened from the keyboard, the
// arrow over the window and its icon as under the window managers.
class UnderXWayland : public EditorWindow {
  protected:
    void TearDown() override {
        app.reset(); // before its display goes
        if (xw) XCloseDisplay(xw);
        sway.reset();
    }

    // sway nested in the test's server with its XWayland, and the editor on that.
    void open(const std::vector<std::string>& env = {},
              const std::vector<std::string>& wrapper = {}) {
        ASSERT_NO_FATAL_FAILURE(start_server(1280, 1024));
        try {
            sway = std::make_unique<NestedSway>(*x, 1024, 768, true);
        } catch (const std::exception& e) {
            FAIL() << e.what();
        }
        std::vector<std::string> all = {"DISPLAY=" + sway->x_display()};
        all.insert(all.end(), env.begin(), env.end());
        ASSERT_NO_FATAL_FAILURE(start_editor(all, wrapper));
        area = area_on_screen();
    }

    // Until XWayland's keyboard focus is on the window: sway's focus follows the pointer.
    bool keyboard_comes() {
        XSelectInput(xw, win, FocusChangeMask);
        return wait_x(
            xw,
            [&] {
                Window focus = 0;
                int revert = 0;
                XGetInputFocus(xw, &focus, &revert);
                return focus == win;
            },
            5000);
    }

    // A viewable top-level window of XWayland's with the editor's title; 0 on time-out.
    Window find_editor_window() override {
        xw = XOpenDisplay(sway->x_display().c_str());
        if (!xw) return 0;
        XSelectInput(xw, DefaultRootWindow(xw), SubstructureNotifyMask);
        Window found = 0;
        wait_x(
            xw,
            [&] {
                Window root = 0, parent = 0, *children = nullptr;
                unsigned count = 0;
                XQueryTree(xw, DefaultRootWindow(xw), &root, &parent, &children, &count);
                for (unsigned i = 0; i < count && !found; ++i) {
                    XWindowAttributes a{};
                    char* name = nullptr;
                    if (XGetWindowAttributes(xw, children[i], &a) && a.map_state == IsViewable &&
                        XFetchName(xw, children[i], &name) && name && WINDOW_TITLE == name)
                        found = children[i];
                    if (name) XFree(name);
                }
                if (children) XFree(children);
                return found != 0;
            },
            5000);
        return found;
    }

    // The drawing area on the test's screen: sway's output there, and the window on XWayland's
    // root, which is sway's layout; once sway has placed it (it maps it at the root's corner
    // first), its black picture showing at both corners of that place.
    Rect area_on_screen() {
        const Rect out = x->client_area(sway->output());
        Rect a;
        for (int tries = 0; tries < 250; ++tries, sleep_ms(20)) {
            int wx = 0, wy = 0;
            Window child = 0;
            XTranslateCoordinates(xw, win, DefaultRootWindow(xw), 0, 0, &wx, &wy, &child);
            a = {out.x + wx, out.y + wy, 640, 480};
            if (wx > 0 && x->pixel(a.x, a.y) == 0 && x->pixel(a.x + 639, a.y + 479) == 0) break;
        }
        return a;
    }

    // Until the menu's popup is shown on XWayland, or with false until none is. Shown, it is
    // awaited on the screen too, its border at its corner (kit/menu.cpp's grey): from then on
    // sway has the popup's surface under the pointer.
    bool menu_shown(bool shown, int corner_x = 0, int corner_y = 0) {
        if (!wait_x(
                xw, [&] { return (shown_popup_menu(xw) != 0) == shown; }, 5000))
            return false;
        constexpr std::uint32_t MENU_BORDER = 0x7A7A7A;
        for (int tries = 0; shown && tries < 250; ++tries) {
            if (x->pixel(sx(corner_x), sy(corner_y)) == MENU_BORDER) return true;
            sleep_ms(20);
        }
        return !shown;
    }

    std::unique_ptr<NestedSway> sway;
    Display* xw = nullptr;
};

TEST_F(UnderXWayland, TheFirstPressesOnTheMenuOpenAndChoose) {
    ASSERT_NO_FATAL_FAILURE(open());
    // sway's focus follows the pointer, and its X window manager takes the X focus from every
    // other window: the window takes the keyboard it is offered, else no window would have it.
    x->move_pointer(sx(200), sy(150));
    EXPECT_TRUE(keyboard_comes()) << "the keyboard is with no window";
    x->click(sx(200), sy(150), 3);
    ASSERT_TRUE(menu_shown(true, 200, 150)) << "no menu after the first right press; stderr:\n"
                                            << app->err();
    // "Save picture", the first entry: its middle, 50 pixels into the menu.
    x->click(sx(250), sy(150 + 15));
    EXPECT_TRUE(app->wait_error("\n", 5000)) << "the first left press on the entry chose nothing";
    EXPECT_EQ(app->err(), "Picture saved as desenho.png\n");
    EXPECT_TRUE(menu_shown(false)) << "the menu stays";
}

// A press in the drawing area raises the window where the compositor raises on a click: sway
// raises a floating window it gives the keyboard to. Another floating window that came later
// covers the picture's middle; a pick in the picture's free part, with the pointer there before
// the other window came (no move that sway's focus would follow), raises the window over it.
TEST_F(UnderXWayland, APickRaisesTheWindow) {
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(say("I\nL\n", HINT));
    x->move_pointer(sx(10), sy(10));
    // Of a fixed size, so that sway floats it: centred, over the picture's middle.
    XSetWindowAttributes a{};
    a.background_pixel = NORMAL_WINDOW_RGB;
    a.event_mask = StructureNotifyMask;
    const Window cover = XCreateWindow(xw, DefaultRootWindow(xw), 0, 0, 400, 300, 0, CopyFromParent,
                                       InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &a);
    XSizeHints size{};
    size.flags = PMinSize | PMaxSize;
    size.min_width = size.max_width = 400;
    size.min_height = size.max_height = 300;
    XSetWMNormalHints(xw, cover, &size);
    XStoreName(xw, cover, "cover");
    XMapWindow(xw, cover);
    bool mapped = false;
    ASSERT_TRUE(wait_x(
        xw, [&] { return mapped; }, 5000,
        [&](const XEvent& e) { mapped |= e.type == MapNotify && e.xmap.window == cover; }));
    expect_pixels({{320, 240, NORMAL_WINDOW_RGB, "the other window over the picture's middle"}},
                  5000);
    ASSERT_FALSE(HasFailure()) << "the other window is not over the picture";
    ASSERT_TRUE(waiting());
    const std::size_t from = app->out().size();
    x->button(1, true);
    x->button(1, false);
    ASSERT_TRUE(app->wait_output(echo(1, 10, 10), 5000, from)) << "stdout:\n" << app->out();
    expect_pixels({{320, 240, 0, "the picture's middle: the window is raised"}}, 5000);
}

// Stopped (TSTP to its job) while the menu is open, the editor lets XWayland's pointer and
// keyboard go; continued, it goes on, and a pick works.
TEST_F(UnderXWayland, StoppedWithTheMenuOpenLetsThePointerAndTheKeyboardGo) {
    ASSERT_NO_FATAL_FAILURE(open({}, {OWN_GROUP_BIN}));
    const pid_t group = app->pid();
    ASSERT_EQ(getpgid(group), group);
    ASSERT_TRUE(say("I\nL\n", HINT));
    ASSERT_TRUE(waiting());
    x->click(sx(300), sy(200), 3);
    ASSERT_TRUE(menu_shown(true, 300, 200)) << "no menu; stderr:\n" << app->err();
    ASSERT_TRUE(stop_lets_go(xw, group, SIGTSTP));
    ASSERT_TRUE(pick(500, 100, echo(1, 500, 100)));
    ASSERT_TRUE(pick(600, 450, echo(2, 600, 450) + inserted('L', 500, 100, 600, 450, 15) + PROMPT));
    EXPECT_EQ(app->err(), "");
}

// With the keyboard (the pointer over the window), the Menu key and Shift+F10 open the menu with
// its first entry lit, and Return chooses it.
TEST_F(UnderXWayland, ReturnInTheMenuOpenedFromTheKeyboardChoosesTheLitFirstEntry) {
    ASSERT_NO_FATAL_FAILURE(open());
    x->move_pointer(sx(200), sy(150));
    ASSERT_TRUE(keyboard_comes()) << "the keyboard is with no window";
    for (const MenuOpening& c : menu_openings()) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(return_chooses_the_lit_first_entry(
            c, 200, 150, [&](bool shown) { return menu_shown(shown, 200, 150); }));
    }
}

// Over the window XWayland shows the arrow (left_ptr) of the theme the editor is told; the window
// carries its icon.
TEST_F(UnderXWayland, OverTheWindowThePointerIsTheArrowAndTheWindowCarriesItsIcon) {
    ASSERT_NO_FATAL_FAILURE(open({"XCURSOR_THEME=DMZ-White", "XCURSOR_SIZE=32"}));
    ASSERT_TRUE(watch_cursor(xw));
    const CursorLook want = theme_arrow("DMZ-White", 32);
    ASSERT_GT(want.width, 0) << "no arrow to compare with";
    x->move_pointer(sx(100), sy(100));
    EXPECT_TRUE(shows_cursor(xw, want));
    EXPECT_EQ(icon_sizes(icon_items(xw, win)), (std::vector<long>{16, 32, 48, 64}));
}

// Under i3, with its stock bindings on Alt: the window floats at 640 x 480 (min = max) where i3
// puts it, its title bar on the screen, and stays so through the user's floating toggle, which
// would tile it over the whole screen, and through a fullscreen toggle; a press with the pointer
// left where it was then echoes its point.
class UnderI3 : public EditorWindow {
  protected:
    Window find_editor_window() override {
        Window w = ewmh::find_client(*x, WINDOW_TITLE, 5000);
        if (w) x->wait_viewable(w, true, 5000);
        return w;
    }

    void start_i3() {
        ASSERT_NO_FATAL_FAILURE(start_server(1280, 1024));
        try {
            wm = std::make_unique<WindowManager>(*x, "i3");
        } catch (const std::exception& e) {
            FAIL() << e.what();
        }
    }

    // The window's frame (i3 announces no extents).
    Rect frame() { return frame_of(*x, win); }

    std::unique_ptr<WindowManager> wm;
};

// Opened while a console has the focus: shown, floating at its size on the screen, and the next
// key still goes to the console.
TEST_F(UnderI3, OpensShownWhileTheConsoleKeepsTheKeyboard) {
    ASSERT_NO_FATAL_FAILURE(start_i3());
    const Window console = normal_window(*x, {0, 0, 300, 200}, "console"); // i3 tiles it
    ASSERT_NE(console, 0u) << "the console window was not shown";
    ASSERT_TRUE(has_keyboard(*x, console)) << "i3 did not give the console the keyboard";
    ASSERT_NO_FATAL_FAILURE(start_editor());
    EXPECT_EQ(area.width, 640);
    EXPECT_EQ(area.height, 480);
    const Rect f = frame();
    EXPECT_TRUE(f.x >= 0 && f.y >= 0 && f.x + f.width <= 1280 && f.y + f.height <= 1024)
        << "the frame is off the screen: " << f.x << "," << f.y << " " << f.width << "x"
        << f.height;
    expect_pixels({{0, 0, 0, "corner"}, {639, 479, 0, "corner"}, {320, 240, 0, "middle"}});
    EXPECT_TRUE(has_keyboard(*x, console)) << "a key typed at the console went elsewhere";
    screenshot();
}

TEST_F(UnderI3, StaysFloatingAtItsSizeThroughTheToggles) {
    ASSERT_NO_FATAL_FAILURE(start_i3());
    ASSERT_NO_FATAL_FAILURE(start_editor());
    XSelectInput(x->display(), win, StructureNotifyMask);
    ASSERT_TRUE(say("I\n", TYPE_PROMPT));
    ASSERT_TRUE(say("L\n", HINT));
    ASSERT_TRUE(pick(100, 80, echo(1, 100, 80))) << "the focusing press";
    const Rect place = x->client_area(win);
    EXPECT_EQ(place, area) << "moved after it was shown";
    ASSERT_EQ(place.width, 640);
    const Rect f = frame();
    EXPECT_TRUE(f.x >= 0 && f.y >= 0 && f.y < place.y)
        << "the title bar is off the screen: frame at " << f.x << "," << f.y;
    x->move_pointer(place.x + 250, place.y + 200); // where the last press is made
    Display* d = x->display();
    auto press = [&](std::initializer_list<const char*> keys) {
        for (const char* k : keys)
            XTestFakeKeyEvent(d, XKeysymToKeycode(d, XStringToKeysym(k)), True, CurrentTime);
        for (const char* k : keys)
            XTestFakeKeyEvent(d, XKeysymToKeycode(d, XStringToKeysym(k)), False, CurrentTime);
        XSync(d, False);
    };
    struct Toggle {
        const char* name;
        std::initializer_list<const char*> keys;
    };
    const Toggle toggles[] = {{"floating toggle", {"Alt_L", "Shift_L", "space"}},
                              {"fullscreen on", {"Alt_L", "f"}},
                              {"fullscreen off", {"Alt_L", "f"}}};
    for (const Toggle& t : toggles) {
        SCOPED_TRACE(t.name);
        bool resized = false;
        // What the last step left queued is not this step's: a resize of it would end the wait
        // before i3 has seen the keys, and the press at the end would come while i3 resizes.
        // i3's own synthetic notices, sent at any request, say nothing of a resize either.
        XSync(d, True);
        press(t.keys);
        // i3 resizes, then the window undoes it: awaited as a size other than 640 x 480 seen,
        // then the window back at its place.
        EXPECT_TRUE(wait_x(
            d, [&] { return resized && x->client_area(win) == place; }, 3000,
            [&](const XEvent& e) {
                resized |= e.type == ConfigureNotify && !e.xconfigure.send_event &&
                           e.xconfigure.width != 640;
            }))
            << "now at " << x->client_area(win).x << "," << x->client_area(win).y << " "
            << x->client_area(win).width << "x" << x->client_area(win).height;
    }
    ASSERT_TRUE(waiting());
    const std::size_t from = app->out().size();
    x->button(1, true);
    x->button(1, false);
    EXPECT_TRUE(app->wait_output(echo(2, 250, 200) + inserted('L', 100, 80, 250, 200, 15) + PROMPT,
                                 5000, from))
        << "stdout:\n"
        << app->out();
}
