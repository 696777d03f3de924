// The real velmora in a temporary directory under an Xvfb of the test's own: console input on
// its standard input, picks made with real clicks, screenshots of its drawing area.
#pragma once
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/console_texts.h"
#include "tests/support/test_support.h"
#include "tests/support/thread_sleeps.h"
#include "tests/support/xserver.h"

// For asan builds: leaks of the system's libraries under SDL are not the project's; told quietly.
inline const std::string LEAK_SUPPRESSIONS =
    std::string("LSAN_OPTIONS=print_suppressions=0:suppressions=") + LSAN_SUPPRESSIONS;

struct PixelCase {
    int x, y;          // drawing-area point
    std::uint32_t rgb; // expected 0xRRGGBB
    const char* what;
};

// A rectangle in words, as xrandr writes it: 640x480+10+20.
std::string text(const Rect& r);
// inner lies wholly within outer.
bool lies_within(const Rect& inner, const Rect& outer);

class EditorWindow : public ::testing::Test {
  protected:
    // Starts velmora under a new Xvfb; waits for the first command prompt and for the window.
    // A wrapper ("setpriv", its options) runs velmora; dir_mode, when not 0, is given to the
    // working directory once the configuration is in it.
    void start(const std::vector<std::string>& env = {},
               const std::vector<std::string>& wrapper = {}, unsigned dir_mode = 0);
    // The same in two steps, for a test that sets the desktop up in between.
    void start_server(int width = 1024, int height = 768, int depth = 24);
    void start_editor(const std::vector<std::string>& env = {},
                      const std::vector<std::string>& wrapper = {}, unsigned dir_mode = 0);
    // RandR monitors on the server's one screen, each `xrandr` arguments such as
    // {"--setmonitor", "*left", "1024/270x768/203+0+0", "screen"}.
    void set_monitors(const std::vector<std::vector<std::string>>& layout);
    // The editor's window once it is shown: a top-level of its own where no window manager runs.
    virtual Window find_editor_window() { return x->find_window(WINDOW_TITLE, 5000); }
    // Console input, then waits until `until` shows on standard output after it.
    ::testing::AssertionResult say(const std::string& input, const std::string& until);
    // Until the editor's main thread sleeps in its wait: a pick waits for its press only once it
    // has cleared the presses made before it, so a click sent earlier would be forgotten.
    ::testing::AssertionResult waiting();
    // Once the editor waits, a real left click at a drawing-area point, then waits for `until`
    // (normally the echo).
    ::testing::AssertionResult pick(int x, int y, const std::string& until);
    // A whole insertion with two picks, up to the next command prompt.
    ::testing::AssertionResult insert(char type, int x1, int y1, int x2, int y2, int colour);
    // Keys held down in this order, then released in the reverse order, as a user types a
    // chord such as Control+S (XTest, with the keys spaced as a typist would).
    void type_keys(const std::vector<KeySym>& keys);
    // The next line on stderr after `from` says the picture was saved under that name, and the
    // file is there.
    ::testing::AssertionResult saved_picture(const std::string& name, std::size_t from);
    // The keyboard's ways to open the picture menu: the Menu key, Shift+F10.
    struct MenuOpening {
        const char* what;
        std::vector<KeySym> keys;
        const char* saved; // the name Return's save gives the picture, taken in this order
    };
    static const std::vector<MenuOpening>& menu_openings();
    // The menu opened that way with the pointer at the drawing-area point (px, py), as
    // menu_shown(true) awaits it, at that point with its first entry lit; Return chooses that
    // entry, which saves the picture, and the menu is gone (menu_shown(false)).
    void return_chooses_the_lit_first_entry(const MenuOpening& opening, int px, int py,
                                            const std::function<bool(bool)>& menu_shown);

    // Screen point of a drawing-area point.
    int sx(int x) const { return area.x + x; }
    int sy(int y) const { return area.y + y; }
    // The drawing area as shown, also saved as a PNG named after the test for a person to see.
    Shot screenshot(const std::string& suffix = "");
    // Polls the screen until every case holds or the time runs out; reports each that does not.
    // With own_pixels set, the window's own pixels are polled instead of the screen's.
    void expect_pixels(const std::vector<PixelCase>& cases, int timeout_ms = 2000);

    TempDir dir;
    std::unique_ptr<XServer> x;
    std::unique_ptr<Child> app; // declared after x: it ends before its server does
    Window win = 0;
    Rect area;
    // What the window holds, not what the screen shows of it: under a compositing manager the
    // screen is the manager's copy, and a test of the window's picture reads the window.
    bool own_pixels = false;
};
