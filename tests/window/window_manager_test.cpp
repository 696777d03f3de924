// The window under stock window managers, each started in the test's own Xvfb: its place under a
// panel, the console's focus, the fixed size against maximise, fullscreen and resize, and the
// frame's presses, minimise and close. One editor run per check group and window manager.

#include "editor_window.h"
#include "tests/support/desktop.h"

#include <X11/Xutil.h>

namespace {

constexpr int PANEL = 30;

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
     "fluxbox"},
    {"resize",
     [](XServer& x, Window w) {
         XResizeWindow(x.display(), w, 800, 600);
         XFlush(x.display());
     },
     "fluxbox"},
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

} // namespace

class UnderWindowManager : public EditorWindow, public ::testing::WithParamInterface<const char*> {
  protected:
    // The server, the window manager and a focused window standing in for the console.
    void desktop(bool panel) {
        ASSERT_NO_FATAL_FAILURE(start_server());
        try {
            wm = std::make_unique<WindowManager>(*x, GetParam());
        } catch (const std::exception& e) {
            FAIL() << e.what();
        }
        if (panel) {
            ASSERT_NE(top_panel(*x, PANEL), 0u) << "the panel reserved no room";
        }
        console = normal_window(*x, {700, 560, 300, 200}, "console"); // clear of the editor
        ASSERT_NE(console, 0u) << "the console window was not shown";
        ewmh::activate(*x, console);
        ASSERT_TRUE(wait_x(
            x->display(), [&] { return ewmh::active(*x) == console; }, 5000))
            << "the console window did not get the focus";
    }

    Window find_editor_window() override {
        Window w = ewmh::find_client(*x, WINDOW_TITLE, 5000);
        if (w) {
            x->wait_viewable(w, true, 5000);
            XSelectInput(x->display(), w, StructureNotifyMask | PropertyChangeMask);
        }
        return w;
    }

    // The frame's outer corner on the screen.
    Rect outer() {
        Rect a = x->client_area(win), f = ewmh::frame_extents(*x, win);
        return {a.x - f.x, a.y - f.y, a.width + f.x + f.width, a.height + f.y + f.height};
    }

    // A key typed now reaches the console window.
    bool console_has_keyboard() {
        bool got = false;
        x->key("a");
        wait_x(
            x->display(), [&] { return got; }, 2000,
            [&](const XEvent& e) { got |= e.type == KeyPress && e.xkey.window == console; });
        return got;
    }

    bool obeys(const char* managers) const {
        std::string list = " ", me = " "; // built step by step: g++ 12 warns falsely on a + chain
        list += managers;
        list += " ";
        me += GetParam();
        me += " ";
        return list.find(me) != std::string::npos;
    }

    // After a request: once the window manager has handled it, the window is back at its place,
    // 640 x 480, with its picture. True when another size was seen in between.
    bool comes_back(const Rect& place, const std::vector<PixelCase>& picture) {
        bool resized = false;
        auto seen = [&](const XEvent& e) {
            resized |= e.type == ConfigureNotify && e.xconfigure.window == win &&
                       (e.xconfigure.width != 640 || e.xconfigure.height != 480);
        };
        EXPECT_TRUE(ewmh::sync(*x, console, seen));
        EXPECT_TRUE(wait_x(
            x->display(),
            [&] { return x->client_area(win) == place && !ewmh::size_state(*x, win); }, 3000, seen))
            << "now at " << x->client_area(win).x << "," << x->client_area(win).y << " "
            << x->client_area(win).width << "x" << x->client_area(win).height;
        expect_pixels(picture);
        return resized;
    }

    // Who has the keyboard, in words.
    std::string focus_holder() {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(x->display(), &focus, &revert);
        if (focus == win) return "the editor's window";
        if (focus == console) return "the console";
        return x->title(focus).empty() ? "window " + std::to_string(focus) : x->title(focus);
    }

    std::unique_ptr<WindowManager> wm;
    Window console = 0;
};

// Opened under a panel at the top while the console has the focus: the outer corner is at the
// work area's corner, the size is 640 x 480 and fixed, and the next key still goes to the console.
TEST_P(UnderWindowManager, OpensUnderThePanelWithoutTakingTheFocus) {
    ASSERT_NO_FATAL_FAILURE(desktop(true));
    ASSERT_NO_FATAL_FAILURE(start_editor());
    ASSERT_TRUE(ewmh::sync(*x, console)); // whatever the window manager does on the map is done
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
    // Its input hint is back: a press brings it to the front as before.
    XWMHints* hints = XGetWMHints(x->display(), win);
    ASSERT_NE(hints, nullptr);
    EXPECT_TRUE((hints->flags & InputHint) && hints->input);
    XFree(hints);
    screenshot();
}

// Maximise, fullscreen and resize are undone at once: 640 x 480 at its place (where the user
// moved it), picture intact.
TEST_P(UnderWindowManager, KeepsItsSizeAndPlace) {
    ASSERT_NO_FATAL_FAILURE(desktop(false));
    ASSERT_NO_FATAL_FAILURE(start_editor());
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
    ASSERT_TRUE(say("I\n", TYPE_PROMPT));
    ASSERT_TRUE(say("L\n", HINT));
    const Rect frame = ewmh::frame_extents(*x, win);
    ASSERT_GT(frame.y, 0) << "no title bar";
    // Apart by more than a double-click time, which would shade or maximise the window.
    for (int at : {200, 320}) {
        x->click(area.x + at, area.y - frame.y / 2);
        EXPECT_TRUE(quiet(400)) << "a title-bar press ended the pick";
    }

    ewmh::activate(*x, console);
    ASSERT_TRUE(wait_x(
        x->display(), [&] { return ewmh::active(*x) == console; }, 5000));
    ASSERT_TRUE(pick(100, 50, echo(1, 100, 50))) << "the focusing press did not end the pick";
    ASSERT_TRUE(pick(300, 250, echo(2, 300, 250) + inserted('L', 100, 50, 300, 250, 15) + PROMPT));
    const std::vector<PixelCase> picture = {
        {100, 50, 0xFFFFFF, "line end"}, {300, 250, 0xFFFFFF, "line end"}, {300, 50, 0, "black"}};
    ASSERT_NO_FATAL_FAILURE(expect_pixels(picture));

    ewmh::iconify(*x, win);
    ASSERT_TRUE(x->wait_viewable(win, false, 5000)) << "not minimised";
    ewmh::activate(*x, win);
    ASSERT_TRUE(x->wait_viewable(win, true, 5000)) << "not restored";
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

INSTANTIATE_TEST_SUITE_P(Stock, UnderWindowManager, ::testing::Values("openbox", "fluxbox"),
                         [](const auto& info) { return std::string(info.param); });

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
