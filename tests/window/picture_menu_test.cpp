// The picture menu in the real window: opened by the right button, the Menu key or Shift+F10,
// drawn over the picture in a popup of its own and never into the picture, wholly on the
// pointer's monitor, driven by the arrows, Return, Escape and the left button; a press that shuts
// it reaches no pick; a stop while it is open leaves the pointer and the keyboard free.
#include "editor_window.h"
#include "menu_popup.h"

#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

constexpr int STEP_MS = 5000;

long now_ms() {
    using namespace std::chrono;
    return long(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
constexpr std::uint32_t MENU_BORDER = 0x7A7A7A; // kit/menu.cpp's colours
constexpr std::uint32_t MENU_BACKGROUND = 0xF5F5F5;
constexpr std::uint32_t MENU_LIT = 0x3465A4;
constexpr int MENU_HEIGHT = 4 + 4 * 22 + 9 + 4; // its padding, four rows and the separator
constexpr int ROW_TOP[] = {4, 4 + 22 + 9, 4 + 2 * 22 + 9, 4 + 3 * 22 + 9};

class PictureMenu : public EditorWindow {
  protected:
    // The window's client corner moved there (no window manager runs: it goes at once).
    ::testing::AssertionResult move_window(int left, int top) {
        XMoveWindow(x->display(), win, left, top);
        XSync(x->display(), False);
        for (long end = now_ms() + STEP_MS;; sleep_ms(10)) {
            area = x->client_area(win);
            if (area.x == left && area.y == top) return ::testing::AssertionSuccess();
            if (now_ms() >= end)
                return ::testing::AssertionFailure() << "the window stays at " << text(area);
        }
    }

    // No client holds the pointer: the menu lets it go once it is shut and its buttons are up.
    bool pointer_free() {
        Display* d = x->display();
        if (XGrabPointer(d, x->root(), False, 0, GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime) !=
            GrabSuccess)
            return false;
        XUngrabPointer(d, CurrentTime);
        XSync(d, False);
        return true;
    }

    // Until the menu is shown (its popup's place and size) or, with false, until none is and
    // the pointer is free again.
    ::testing::AssertionResult await_menu(bool shown, Rect* box = nullptr) {
        for (long end = now_ms() + STEP_MS;; sleep_ms(10)) {
            const Window m = shown_menu(*x);
            if (m && shown) {
                const Rect r = x->client_area(m);
                // Drawn once its border shows at its corner.
                if (x->pixel(r.x, r.y) == MENU_BORDER) {
                    if (box) *box = r;
                    return ::testing::AssertionSuccess();
                }
            }
            if (!m && !shown && pointer_free()) return ::testing::AssertionSuccess();
            if (now_ms() >= end)
                return ::testing::AssertionFailure()
                       << (shown ? "no menu shown" : "the menu stays") << "; stderr:\n"
                       << app->err();
        }
    }

    ::testing::AssertionResult right_click(int px, int py, Rect* box = nullptr) {
        x->click(sx(px), sy(py), 3);
        return await_menu(true, box);
    }

    // Until the window shows exactly that picture again.
    ::testing::AssertionResult await_picture(const Shot& wanted) {
        int differing = 0;
        for (long end = now_ms() + STEP_MS;; sleep_ms(20)) {
            const Shot now = x->grab({area.x, area.y, 640, 480});
            differing = 0;
            for (std::size_t i = 0; i < now.pixels.size(); ++i)
                differing += now.pixels[i] != wanted.pixels[i];
            if (differing == 0) return ::testing::AssertionSuccess();
            if (now_ms() >= end) break;
        }
        screenshot("-after");
        return ::testing::AssertionFailure() << differing << " pixels differ from the picture";
    }

    // The next line on stderr after `from`, once it has come.
    std::string next_error_line(std::size_t from) {
        EXPECT_TRUE(app->wait_error("\n", STEP_MS, from)) << "no line on stderr";
        return app->err().substr(from);
    }
};

// Dark pixels in a band of the shot: the text of an entry's row.
int text_pixels(const Shot& s, int left, int top, int width, int height) {
    int n = 0;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            n += (s.at(x, y) & 0xFF) < 0x80;
    return n;
}

TEST_F(PictureMenu, ShowsItsEntriesAtThePointerOverThePictureAndLeavesThePictureAsItWas) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(insert('L', 100, 100, 500, 300, 15));
    ASSERT_TRUE(say("C\n12\n", colour_chosen(12) + PROMPT));
    ASSERT_TRUE(insert('R', 150, 110, 350, 250, 12));
    expect_pixels({{300, 200, rgb_of(15), "line"}, {150, 180, rgb_of(12), "rectangle"}});
    const Shot before = screenshot("-before");
    const std::string console = app->out();

    Rect box;
    ASSERT_TRUE(right_click(160, 120, &box));
    EXPECT_EQ(box.x, sx(160)) << "the menu's corner is not at the pointer";
    EXPECT_EQ(box.y, sy(120));
    EXPECT_EQ(box.height, MENU_HEIGHT);
    EXPECT_GE(box.width, 180);
    const Shot shown = screenshot("-menu");
    const int left = 160, top = 120;
    EXPECT_EQ(shown.at(left + 2, top + 2), MENU_BACKGROUND);
    EXPECT_EQ(shown.at(left + box.width - 1, top + box.height - 1), MENU_BORDER);
    for (int row = 0; row < 4; ++row) {
        // Each row's words at its left and its chord at its right have text in them.
        const int y = top + ROW_TOP[row];
        EXPECT_GT(text_pixels(shown, left + 8, y, 80, 22), 40) << "row " << row << "'s words";
        EXPECT_GT(text_pixels(shown, left + box.width - 70, y, 66, 22), 40)
            << "row " << row << "'s chord";
    }
    // The separator between saving and printing has none.
    EXPECT_EQ(text_pixels(shown, left + 8, top + ROW_TOP[1] - 9, box.width - 16, 9), 0);

    // The entry under the pointer is lit, and only that one.
    x->move_pointer(sx(left + 40), sy(top + ROW_TOP[2] + 11));
    expect_pixels({{left + 4, top + ROW_TOP[2] + 2, MENU_LIT, "Print medium lit"},
                   {left + 4, top + ROW_TOP[1] + 2, MENU_BACKGROUND, "Print small not lit"}});
    x->move_pointer(sx(left + 40), sy(top + ROW_TOP[0] + 11));
    expect_pixels({{left + 4, top + ROW_TOP[0] + 2, MENU_LIT, "Save picture lit"},
                   {left + 4, top + ROW_TOP[2] + 2, MENU_BACKGROUND, "Print medium no more"}});

    type_keys({XK_Escape});
    ASSERT_TRUE(await_menu(false));
    EXPECT_TRUE(await_picture(before));
    EXPECT_EQ(app->out(), console) << "the menu printed on the console";
    EXPECT_EQ(app->err(), "");
    ASSERT_TRUE(say("F\nS\n", PAUSE_PROMPT));
    EXPECT_EQ(read_file(dir.file("desenho.txt")), "L 100 100 500 300 15\nR 150 110 350 250 12\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("desenho.png")));
}

// Near the screen's corner the menu opens left of and above the pointer, on the screen; here the
// picture at twice its size fills the screen.
TEST_F(PictureMenu, NearTheScreensCornerOpensLeftOfAndAboveThePointerAtTheWindowsZoom) {
    ASSERT_NO_FATAL_FAILURE(start_server(1280, 960));
    ASSERT_NO_FATAL_FAILURE(start_editor({"VELMORA_SCALE=2"}));
    ASSERT_EQ(area.width, 1280) << "no zoom";
    x->click(area.x + 2 * 630, area.y + 2 * 470, 3);
    Rect box;
    ASSERT_TRUE(await_menu(true, &box));
    EXPECT_EQ(box.height, 2 * MENU_HEIGHT);
    EXPECT_EQ(box.x + box.width, area.x + 2 * 630) << "not flipped left of the pointer";
    EXPECT_EQ(box.y + box.height, area.y + 2 * 470) << "not flipped above the pointer";
    const Shot zoomed = x->grab(box);
    save_png(std::string(SHOT_DIR) + "/PictureMenu-zoomed.png", zoomed);
    for (int row = 0; row < 4; ++row) // the text is rendered at twice the size, not enlarged
        EXPECT_GT(text_pixels(zoomed, 16, 2 * ROW_TOP[row], 160, 44), 160) << "row " << row;
    x->click(area.x + 10, area.y + 10);
    ASSERT_TRUE(await_menu(false));
    EXPECT_EQ(app->err(), "");
}

// With the window partly off the screen, a press near its corner there opens the menu wholly on
// the screen: flipped at the screen's edge, not at the picture's.
TEST_F(PictureMenu, WithTheWindowPartlyOffTheScreenOpensWhollyOnIt) {
    ASSERT_NO_FATAL_FAILURE(start());
    const Rect screen{0, 0, 1024, 768};
    const struct {
        const char* off;
        int left, top; // the window's corner
        int px, py;    // the press, on the screen
        bool flipped_left, flipped_up;
    } cases[] = {
        {"the bottom right corner", 534, 438, 960, 700, true, true},
        {"the top right corner", 534, -150, 960, 20, true, false},
        {"the bottom left corner", -150, 438, 20, 700, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.off);
        ASSERT_TRUE(move_window(c.left, c.top));
        x->click(c.px, c.py, 3);
        Rect box;
        ASSERT_TRUE(await_menu(true, &box));
        EXPECT_TRUE(lies_within(box, screen)) << text(box);
        EXPECT_EQ(box.x, c.flipped_left ? c.px - box.width : c.px) << text(box);
        EXPECT_EQ(box.y, c.flipped_up ? c.py - box.height : c.py) << text(box);
        type_keys({XK_Escape});
        ASSERT_TRUE(await_menu(false));
    }
    EXPECT_EQ(app->err(), "");
}

// Two monitors side by side, laid out through RandR as `xrandr --setmonitor` does, and the
// window across the edge between them: a press near that edge opens the menu wholly on the
// monitor the pointer is on, beyond the picture where that monitor has room; an entry there is
// chosen as anywhere.
TEST_F(PictureMenu, OnTwoMonitorsOpensWhollyOnThePointersMonitor) {
    ASSERT_NO_FATAL_FAILURE(start_server(2048, 768));
    const std::vector<std::vector<std::string>> layout = {
        {"--setmonitor", "*left", "1024/270x768/203+0+0", "screen"},
        {"--setmonitor", "right", "1024/270x768/203+1024+0", "none"}};
    ASSERT_NO_FATAL_FAILURE(set_monitors(layout));
    const Rect left{0, 0, 1024, 768}, right{1024, 0, 1024, 768};
    std::vector<Rect> seen;
    int count = 0;
    XRRMonitorInfo* m = XRRGetMonitors(x->display(), x->root(), True, &count);
    for (int i = 0; i < count; ++i)
        seen.push_back({m[i].x, m[i].y, m[i].width, m[i].height});
    if (m) XRRFreeMonitors(m);
    ASSERT_EQ(seen, (std::vector<Rect>{left, right})) << "RandR does not show the two monitors";

    ASSERT_NO_FATAL_FAILURE(start_editor());
    ASSERT_TRUE(move_window(700, 100)); // the picture from 700 to 1340, across the edge at 1024
    const struct {
        const char* where;
        int px, py;
        Rect monitor;
        bool flipped_left;
    } cases[] = {
        {"on the left monitor by the edge", 1000, 300, left, true},
        {"on the right monitor by the edge", 1030, 300, right, false},
        {"on the right monitor by the picture's right side", 1320, 300, right, false},
    };
    Rect box;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        x->click(c.px, c.py, 3);
        ASSERT_TRUE(await_menu(true, &box));
        EXPECT_TRUE(lies_within(box, c.monitor)) << text(box);
        EXPECT_EQ(box.x, c.flipped_left ? c.px - box.width : c.px) << text(box);
        EXPECT_EQ(box.y, c.py) << text(box);
        if (&c == &cases[2]) break; // left open: its entry is chosen below
        type_keys({XK_Escape});
        ASSERT_TRUE(await_menu(false));
    }
    ASSERT_GT(box.x + box.width, area.x + 640) << "the menu does not reach beyond the picture";
    const std::size_t from = app->err().size();
    x->click(box.x + box.width - 20, box.y + ROW_TOP[0] + 11); // beyond the picture
    EXPECT_EQ(next_error_line(from), "Picture saved as desenho.png\n");
    ASSERT_TRUE(await_menu(false));
    EXPECT_TRUE(std::filesystem::exists(dir.file("desenho.png")));
}

// A press outside shuts the menu and is taken by it: the waiting pick ends at the next press.
TEST_F(PictureMenu, APickWaitingWhenTheMenuOpensEndsAtTheFirstPressAfterItShut) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(say("I\nL\n", HINT));
    ASSERT_TRUE(waiting());
    const std::string console = app->out();
    ASSERT_TRUE(right_click(300, 200));
    x->click(sx(50), sy(400)); // in the drawing area, outside the menu
    ASSERT_TRUE(await_menu(false));
    ASSERT_TRUE(right_click(300, 200));
    x->click(sx(300) + 1500, sy(200)); // off the window altogether
    ASSERT_TRUE(await_menu(false));
    ASSERT_TRUE(right_click(300, 200));
    x->click(sx(302), sy(200) + ROW_TOP[1] - 5); // on the separator: it stays open
    x->click(sx(20), sy(20), 2);                 // the middle button outside shuts it
    ASSERT_TRUE(await_menu(false));
    EXPECT_EQ(app->out(), console) << "a press on or beside the menu reached the pick";
    ASSERT_TRUE(pick(500, 100, echo(1, 500, 100)));
    ASSERT_TRUE(pick(600, 450, echo(2, 600, 450) + inserted('L', 500, 100, 600, 450, 15) + PROMPT));
    EXPECT_EQ(app->err(), "");
}

// Every way of choosing "Save picture" saves as Ctrl+S does; Escape and a press outside choose
// nothing. Nothing of it reaches the console.
TEST_F(PictureMenu, SavePictureIsChosenByReturnByTheArrowsAndByALeftPress) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(insert('C', 320, 240, 320, 300, 15));
    expect_pixels({{320, 180, rgb_of(15), "circle"}});
    const Shot shown = screenshot("-shown");
    const std::string console = app->out();
    x->focus(win);
    x->move_pointer(sx(200), sy(150));

    type_keys({XK_Menu}); // at the pointer, its first entry lit
    ASSERT_TRUE(await_menu(true));
    type_keys({XK_Escape});
    ASSERT_TRUE(await_menu(false));

    std::size_t from = app->err().size();
    type_keys({XK_Menu});
    ASSERT_TRUE(await_menu(true));
    type_keys({XK_Return});
    EXPECT_EQ(next_error_line(from), "Picture saved as desenho.png\n");
    ASSERT_TRUE(await_menu(false));

    from = app->err().size();
    type_keys({XK_Shift_L, XK_F10});
    ASSERT_TRUE(await_menu(true));
    for (KeySym k : {XK_Down, XK_Down, XK_Down, XK_Down, XK_Up, XK_Down}) // round to the first
        type_keys({k});
    type_keys({XK_Return});
    EXPECT_EQ(next_error_line(from), "Picture saved as desenho-2.png\n");
    ASSERT_TRUE(await_menu(false));

    Rect box;
    ASSERT_TRUE(right_click(200, 150, &box));
    x->click(sx(100), sy(100)); // outside: nothing chosen
    ASSERT_TRUE(await_menu(false));
    from = app->err().size();
    ASSERT_TRUE(right_click(200, 150, &box));
    x->click(box.x + 30, box.y + ROW_TOP[0] + 11);
    EXPECT_EQ(next_error_line(from), "Picture saved as desenho-3.png\n");
    ASSERT_TRUE(await_menu(false));

    // From the keyboard it opens where the pointer is now, after those right presses.
    x->move_pointer(sx(250), sy(200));
    type_keys({XK_Menu});
    ASSERT_TRUE(await_menu(true, &box));
    EXPECT_EQ(box.x, sx(250)) << "not at the pointer";
    EXPECT_EQ(box.y, sy(200));
    type_keys({XK_Escape});
    ASSERT_TRUE(await_menu(false));

    // Ctrl+S still saves; no menu shows on it, and Shift+F10's F10 alone opens none.
    type_keys({XK_F10});
    from = app->err().size();
    type_keys({XK_Control_L, XK_s});
    EXPECT_EQ(next_error_line(from), "Picture saved as desenho-4.png\n");
    EXPECT_EQ(shown_menu(*x), 0u);
    EXPECT_EQ(app->out(), console) << "the menu printed on the console";
    ASSERT_TRUE(say("F\nS\n", PAUSE_PROMPT));
    // Each is the picture alone, as the window showed it before any menu opened.
    for (const char* name : {"desenho.png", "desenho-2.png", "desenho-3.png", "desenho-4.png"}) {
        Shot png;
        std::string why;
        ASSERT_TRUE(load_png(dir.file(name), &png, &why)) << name << ": " << why;
        EXPECT_TRUE(png.pixels == shown.pixels) << name << " is not the picture";
    }
}

// The keyboard, following the pointer, given to the window itself while the menu is open (a
// window manager's offer taken, as under sway's XWayland): the window is told that it lost the
// keyboard it had through the pointer, and that it has it. The menu stays, and a press on its
// entry chooses it.
TEST_F(PictureMenu, StaysOpenWhenTheKeyboardFollowingThePointerComesToTheWindow) {
    ASSERT_NO_FATAL_FAILURE(start());
    XSetInputFocus(x->display(), PointerRoot, RevertToPointerRoot, CurrentTime);
    Rect box;
    ASSERT_TRUE(right_click(200, 150, &box));
    x->move_pointer(sx(100), sy(100)); // over the picture, beside the menu
    x->focus(win);
    const std::size_t from = app->err().size();
    x->click(box.x + 30, box.y + ROW_TOP[0] + 11);
    EXPECT_EQ(next_error_line(from), "Picture saved as desenho.png\n");
    ASSERT_TRUE(await_menu(false));
}

// Opened from the keyboard, the menu has its first entry lit, and Return chooses it, though the
// pointer stirred where the menu opened without coming onto another entry: a move to where it
// is, or within the menu's padding.
TEST_F(PictureMenu, OpenedFromTheKeyboardReturnChoosesTheFirstEntryThoughThePointerStirred) {
    ASSERT_NO_FATAL_FAILURE(start());
    x->focus(win);
    const struct {
        const char* what;
        std::initializer_list<KeySym> opening;
        int dx, dy; // the stir, from the point the menu opened at
        const char* saved;
    } cases[] = {
        {"the Menu key, a move to the same place", {XK_Menu}, 0, 0, "desenho.png"},
        {"Shift+F10, a move within the padding", {XK_Shift_L, XK_F10}, 2, 2, "desenho-2.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        x->move_pointer(sx(200), sy(150));
        type_keys(c.opening);
        Rect box;
        ASSERT_TRUE(await_menu(true, &box));
        ASSERT_EQ(box.x, sx(200)) << "not at the pointer";
        expect_pixels({{200 + 4, 150 + ROW_TOP[0] + 2, MENU_LIT, "Save picture lit"}});
        x->move_pointer(sx(200) + c.dx, sy(150) + c.dy);
        const std::size_t from = app->err().size();
        type_keys({XK_Return});
        EXPECT_EQ(next_error_line(from), std::string("Picture saved as ") + c.saved + "\n");
        ASSERT_TRUE(await_menu(false));
        EXPECT_TRUE(std::filesystem::exists(dir.file(c.saved)));
    }
}

// Stopped while the menu is open (Ctrl+Z at the console; a job in the background that reads or
// writes the terminal), the editor first shuts the menu and lets the pointer and the keyboard
// go, so that the desktop and the console stay usable; after the continue it goes on as before,
// the menu shut. The editor is a process group of its own, as a shell's job is.
TEST_F(PictureMenu, StoppedWithTheMenuOpenLetsThePointerAndTheKeyboardGoAndGoesOnAfter) {
    ASSERT_NO_FATAL_FAILURE(start_server());
    ASSERT_NO_FATAL_FAILURE(start_editor({}, {OWN_GROUP_BIN}));
    const pid_t group = app->pid();
    ASSERT_EQ(getpgid(group), group);
    ASSERT_TRUE(say("I\nL\n", HINT));
    for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU}) {
        SCOPED_TRACE(strsignal(sig));
        ASSERT_TRUE(waiting());
        ASSERT_TRUE(right_click(300, 200));
        ASSERT_TRUE(stop_lets_go(x->display(), group, sig));
    }
    ASSERT_TRUE(pick(500, 100, echo(1, 500, 100)));
    ASSERT_TRUE(pick(600, 450, echo(2, 600, 450) + inserted('L', 500, 100, 600, 450, 15) + PROMPT));
    ASSERT_TRUE(say("F\nS\n", PAUSE_PROMPT));
    EXPECT_EQ(read_file(dir.file("desenho.txt")), "L 500 100 600 450 15\n");
    EXPECT_EQ(app->err(), "");
}

// The right press that opens the menu is a report, and its release too, as for any press: a
// program waiting for them wakes; the press that shuts the menu is no report.
TEST_F(PictureMenu, TheOpeningRightPressAndItsReleaseAreReportsAndTheShuttingPressIsNot) {
    ASSERT_NO_FATAL_FAILURE(start_server());
    app = std::make_unique<Child>(MENU_PROBE_BIN, dir.path,
                                  std::vector<std::string>{x->env(), LEAK_SUPPRESSIONS});
    ASSERT_TRUE(app->wait_output("open\n", 10000)) << app->err();
    win = find_editor_window();
    ASSERT_NE(win, 0u);
    area = x->client_area(win);
    ASSERT_TRUE(waiting());
    ASSERT_TRUE(right_click(100, 120));
    EXPECT_TRUE(app->wait_output("right press 100 120\nright release 100 120\n", STEP_MS))
        << app->out();
    ASSERT_TRUE(waiting());
    x->click(sx(500), sy(400)); // shuts the menu
    ASSERT_TRUE(await_menu(false));
    x->click(sx(300), sy(310));
    EXPECT_TRUE(app->wait_output("left press 300 310\n", STEP_MS)) << app->out();
    EXPECT_EQ(app->wait_exit(STEP_MS), 0) << app->err();
    EXPECT_EQ(app->out(), "open\nright press 100 120\nright release 100 120\nleft press 300 310\n");
}

// Without its font module the menu cannot be drawn: one line says so, and the editor goes on.
TEST_F(PictureMenu, WithoutItsFontModuleTheMenuIsNotShownAndTheEditorGoesOn) {
    TempDir bin;
    const std::string program = bin.file("velmora");
    std::filesystem::copy_file(VELMORA_BIN, program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    ASSERT_NO_FATAL_FAILURE(start_server());
    write_file(dir.file("editor-cfg.txt"), CONFIG);
    std::vector<std::string> env = bare_env();
    env.insert(env.end(), {x->env(), LEAK_SUPPRESSIONS});
    app = std::make_unique<Child>(program, dir.path, env);
    ASSERT_TRUE(app->wait_output(PROMPT, 10000)) << app->err();
    win = find_editor_window();
    ASSERT_NE(win, 0u);
    area = x->client_area(win);
    ASSERT_TRUE(say("I\nL\n", HINT));
    ASSERT_TRUE(waiting());
    x->click(sx(300), sy(200), 3);
    const std::string line = next_error_line(0);
    EXPECT_EQ(line.rfind("Picture menu not shown: the font module could not be loaded: ", 0), 0u)
        << line;
    EXPECT_EQ(shown_menu(*x), 0u);
    ASSERT_TRUE(pick(100, 100, echo(1, 100, 100)));
}

} // namespace
