// The steps of a real-window test of velmora.
#include "editor_window.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <sys/stat.h>

// After gtest, whose names Xlib's macros (None) would break.
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

constexpr int STEP_MS = 5000; // for one console step or one pick, on a loaded machine too

// Six digits at least, so 255 gives "0x0000FF"; the longest result, "0xFFFFFFFF", takes 11 of the
// 16 bytes with its end.
std::string hex(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%06X", v);
    return buf;
}

} // namespace

std::string text(const Rect& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) +
           "+" + std::to_string(r.y);
}

bool lies_within(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

void EditorWindow::start(const std::vector<std::string>& env,
                         const std::vector<std::string>& wrapper, unsigned dir_mode) {
    // A fatal failure returns only from the function it happens in; this check stops here, before
    // start_editor uses x.
    ASSERT_NO_FATAL_FAILURE(start_server());
    start_editor(env, wrapper, dir_mode);
}

void EditorWindow::start_server(int width, int height, int depth) {
    try {
        x = std::make_unique<XServer>(width, height, depth);
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
}

void EditorWindow::set_monitors(const std::vector<std::vector<std::string>>& layout) {
    for (const auto& args : layout) {
        Child set("xrandr", dir.path, {x->env()}, args);
        ASSERT_EQ(set.wait_exit(5000), 0) << set.err();
    }
}

// Needs x from start_server. The window and its area are looked up last, so win and area hold good
// only when no assertion here has failed.
void EditorWindow::start_editor(const std::vector<std::string>& env,
                                const std::vector<std::string>& wrapper, unsigned dir_mode) {
    write_file(dir.file("editor-cfg.txt"), CONFIG);
    std::vector<std::string> all = bare_env();
    all.insert(all.end(), {x->env(), LEAK_SUPPRESSIONS});
    all.insert(all.end(), env.begin(), env.end());
    // After the configuration is written, since the mode may take away the right to create files
    // there.
    if (dir_mode != 0) {
        ASSERT_EQ(chmod(dir.path.c_str(), dir_mode), 0);
    }
    if (wrapper.empty()) {
        app = std::make_unique<Child>(VELMORA_BIN, dir.path, all);
    } else {
        // The wrapper's first word is the program and the rest its arguments, with velmora's path
        // last: {"setpriv", "-x"} runs "setpriv -x VELMORA_BIN".
        std::vector<std::string> args(wrapper.begin() + 1, wrapper.end());
        args.push_back(VELMORA_BIN);
        app = std::make_unique<Child>(wrapper[0], dir.path, all, args);
    }
    ASSERT_TRUE(app->wait_output(PROMPT, 10000)) << "no command prompt; stdout:\n"
                                                 << app->out() << "\nstderr:\n"
                                                 << app->err();
    win = find_editor_window();
    ASSERT_NE(win, 0u) << "no window titled \"" << WINDOW_TITLE << "\"";
    area = x->client_area(win);
}

::testing::AssertionResult EditorWindow::say(const std::string& input, const std::string& until) {
    // Taken before the input is sent, so that the same text from an earlier step, such as a former
    // prompt, does not count as the answer.
    std::size_t from = app->out().size();
    app->write(input);
    if (app->wait_output(until, STEP_MS, from)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "after input \"" << input << "\" no \"" << until << "\"; stdout:\n"
           << app->out();
}

::testing::AssertionResult EditorWindow::waiting() {
    // On Linux the main thread's id equals the process id, hence the pid twice.
    if (await_asleep(app->pid(), app->pid())) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the editor's main thread never went to wait";
}

::testing::AssertionResult EditorWindow::pick(int px, int py, const std::string& until) {
    if (auto r = waiting(); !r) return r;
    std::size_t from = app->out().size();
    x->click(sx(px), sy(py));
    if (app->wait_output(until, STEP_MS, from)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "after a click at (" << px << ", " << py << ") no \"" << until << "\"; stdout:\n"
           << app->out();
}

::testing::AssertionResult EditorWindow::insert(char type, int x1, int y1, int x2, int y2,
                                                int colour) {
    // The first step that fails ends the insertion, and its own message is the result.
    if (auto r = say("I\n", TYPE_PROMPT); !r) return r;
    if (auto r = say(std::string(1, type) + "\n", HINT); !r) return r;
    if (auto r = pick(x1, y1, echo(1, x1, y1)); !r) return r;
    // The second pick waits for echo, result and prompt as one unbroken text, so on success the
    // editor is ready for the next command. The corners are expected in the order picked, not
    // sorted.
    return pick(x2, y2, echo(2, x2, y2) + inserted(type, x1, y1, x2, y2, colour) + PROMPT);
}

Shot EditorWindow::screenshot(const std::string& suffix) {
    Shot shot = x->grab({area.x, area.y, 640, 480});
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
    name += std::string("-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Parameterised tests have '/' in their names, which would be taken for directories:
    // "Ways/Suite-Case/0" becomes "Ways_Suite-Case_0".
    for (char& c : name)
        if (c == '/') c = '_';
    std::error_code ec;
    // With an error code given, a directory that cannot be made does not throw here.
    std::filesystem::create_directories(SHOT_DIR, ec);
    save_png(std::string(SHOT_DIR) + "/" + name + suffix + ".png", shot);
    return shot;
}

void EditorWindow::expect_pixels(const std::vector<PixelCase>& cases, int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    Shot shot;
    auto holds = [&] {
        for (const auto& c : cases)
            if (shot.at(c.x, c.y) != c.rgb) return false;
        return true;
    };
    // The window thread paints after the drawing call has returned: give it a moment.
    do {
        shot = own_pixels ? x->grab_window(win, {0, 0, 640, 480})
                          : x->grab({area.x, area.y, 640, 480});
        if (shot.width == 640 && shot.height == 480 && holds()) return;
        sleep_ms(20);
    } while (std::chrono::steady_clock::now() < deadline);
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 480);
    for (const auto& c : cases)
        EXPECT_EQ(hex(shot.at(c.x, c.y)), hex(c.rgb))
            << c.what << " at (" << c.x << ", " << c.y << ")";
}

// The server spaces the presses: sent in the same millisecond, a press of a key just released is
// lost on its way through SDL.
void EditorWindow::type_keys(const std::vector<KeySym>& keys) {
    constexpr unsigned long TYPING_MS = 20;
    Display* d = x->display();
    for (KeySym k : keys)
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, k), True, TYPING_MS);
    for (auto k = std::rbegin(keys); k != std::rend(keys); ++k)
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, *k), False, CurrentTime);
    XSync(d, False);
}

::testing::AssertionResult EditorWindow::saved_picture(const std::string& name, std::size_t from) {
    if (!app->wait_error("\n", STEP_MS, from))
        return ::testing::AssertionFailure() << "no line on stderr";
    const std::string line = app->err().substr(from);
    if (line != "Picture saved as " + name + "\n")
        return ::testing::AssertionFailure() << "stderr said: " << line;
    if (!std::filesystem::exists(dir.file(name)))
        return ::testing::AssertionFailure() << "no file " << name;
    return ::testing::AssertionSuccess();
}

const std::vector<EditorWindow::MenuOpening>& EditorWindow::menu_openings() {
    static const std::vector<MenuOpening> openings = {
        {"the Menu key", {XK_Menu}, "desenho.png"},
        {"Shift+F10", {XK_Shift_L, XK_F10}, "desenho-2.png"},
    };
    return openings;
}

void EditorWindow::return_chooses_the_lit_first_entry(const MenuOpening& opening, int px, int py,
                                                      const std::function<bool(bool)>& menu_shown) {
    constexpr std::uint32_t MENU_LIT = 0x3465A4; // kit/menu.cpp's
    constexpr int FIRST_ROW = 4;                 // below the menu's padding
    x->move_pointer(sx(px), sy(py));
    type_keys(opening.keys);
    ASSERT_TRUE(menu_shown(true)) << "no menu; stderr:\n" << app->err();
    expect_pixels({{px + 4, py + FIRST_ROW + 2, MENU_LIT, "the first entry lit at the pointer"}});
    const std::size_t from = app->err().size();
    type_keys({XK_Return});
    EXPECT_TRUE(saved_picture(opening.saved, from));
    ASSERT_TRUE(menu_shown(false)) << "the menu stays";
}
