// The window on a native Wayland session: weston runs nested in the test's own Xvfb and the
// editor gets only its socket; real clicks reach it through weston's output window. And the
// choice between X11 and Wayland when both or neither answer.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "editor_window.h"
#include "tests/support/desktop.h"

namespace fs = std::filesystem;

namespace {

constexpr int OUTPUT_W = 800, OUTPUT_H = 600;

// The compositor places the window where it likes: the drawing area is the 640 x 480 block of
// black, which nothing else on the desktop is.
bool find_black_area(const Shot& s, Rect* found) {
    for (int y = 0; y + 480 <= s.height; ++y)
        for (int x = 0; x + 640 <= s.width; ++x) {
            if (s.at(x, y) != 0 || (x > 0 && s.at(x - 1, y) == 0) || (y > 0 && s.at(x, y - 1) == 0))
                continue;
            if (s.at(x + 639, y) == 0 && s.at(x, y + 479) == 0 && s.at(x + 639, y + 479) == 0 &&
                s.at(x + 320, y + 240) == 0) {
                *found = {x, y, 640, 480};
                return true;
            }
        }
    return false;
}

} // namespace

class OnWayland : public EditorWindow {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(start_server());
        try {
            weston = std::make_unique<NestedWeston>(*x, OUTPUT_W, OUTPUT_H);
        } catch (const std::exception& e) {
            FAIL() << e.what();
        }
        output = x->client_area(weston->output());
    }

    // The editor with only the Wayland socket: no X display to fall back on.
    void start_on_wayland(const std::vector<std::string>& more = {},
                          const std::string& helpers = NO_HELPERS) {
        write_file(dir.file("editor-cfg.txt"), CONFIG);
        std::vector<std::string> env = bare_env(helpers);
        env.insert(env.end(), {weston->env(), weston->runtime_env(), LEAK_SUPPRESSIONS});
        env.insert(env.end(), more.begin(), more.end());
        app = std::make_unique<Child>(VELMORA_BIN, dir.path, env);
        ASSERT_TRUE(app->wait_output(PROMPT, 10000)) << app->out() << app->err();
    }

    // Until the compositor shows the black drawing area; the screen places it.
    ::testing::AssertionResult wait_window(int timeout_ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        do {
            Shot s = x->grab(output);
            Rect r;
            if (find_black_area(s, &r)) {
                area = {output.x + r.x, output.y + r.y, 640, 480};
                return ::testing::AssertionSuccess();
            }
            sleep_ms(20);
        } while (std::chrono::steady_clock::now() < end);
        return ::testing::AssertionFailure() << "no window shown by the compositor";
    }

    // weston's x11 output follows the pointer by its moves, and takes the place of the pointer
    // anew when the pointer enters its window: each press comes from outside.
    void enter_and_click(int px, int py) {
        x->move_pointer(output.x + OUTPUT_W + 50, output.y + OUTPUT_H + 50);
        x->move_pointer(sx(px), sy(py));
        x->button(1, true);
        x->button(1, false);
    }

    ::testing::AssertionResult wayland_pick(int px, int py, const std::string& until) {
        if (auto r = waiting(); !r) return r; // the pick clears the queue before it waits
        const std::size_t from = app->out().size();
        enter_and_click(px, py);
        if (app->wait_output(until, 5000, from)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no \"" << until << "\"; stdout:\n" << app->out();
    }

    std::unique_ptr<NestedWeston> weston;
    Rect output;
};

// Shown, exact picks, the drawing on screen, and the close button of the frame that libdecor
// draws ending the run with status 0.
TEST_F(OnWayland, ShowsPicksDrawsAndClosesWithOnlyTheWaylandSocket) {
    ASSERT_NO_FATAL_FAILURE(start_on_wayland({"WAYLAND_DEBUG=client"})); // its requests logged
    ASSERT_TRUE(wait_window(5000));
    EXPECT_NE(app->err().find(".set_title(\"Windows BGI\")"), std::string::npos)
        << "the toplevel got no title";
    EXPECT_EQ(x->find_window(WINDOW_TITLE, 0), 0u) << "an X11 window: this was no Wayland run";
    ASSERT_TRUE(say("I\n", TYPE_PROMPT));
    ASSERT_TRUE(say("L\n", HINT));
    ASSERT_TRUE(wayland_pick(10, 20, echo(1, 10, 20)));
    ASSERT_TRUE(
        wayland_pick(600, 400, echo(2, 600, 400) + inserted('L', 10, 20, 600, 400, 15) + PROMPT));
    x->move_pointer(output.x + OUTPUT_W + 50, 0); // weston's cursor off the pixels looked at
    expect_pixels({{10, 20, 0xFFFFFF, "first end"},
                   {305, 210, 0xFFFFFF, "middle"},
                   {305, 220, 0, "beside the line"},
                   {600, 420, 0, "below the second end"}});
    screenshot();

    // libdecor's frame: a title bar of 24 pixels over the drawing area, the close button at its
    // right end.
    const std::string before = app->out();
    enter_and_click(628, -12);
    EXPECT_EQ(app->wait_exit(5000), 0);
    EXPECT_EQ(app->out(), before);
}

// A driver that makes a window but cannot put a picture in it: here SDL's own switch turns the
// only way to show one off. That is a failed opening, with the pick ending the run. SDL shows
// Wayland's boxes through a helper program, which on a desktop would wait for a user: with no
// helper on PATH, the box's text goes to stderr.
TEST_F(OnWayland, AWindowThatCannotBeShownIsAFailedOpening) {
    ASSERT_NO_FATAL_FAILURE(
        start_on_wayland({"SDL_FRAMEBUFFER_ACCELERATION=0", "PATH=" + dir.file("no-helpers")}));
    ASSERT_TRUE(say("I\nL\n", HINT));
    EXPECT_EQ(app->wait_exit(5000), 0);
    EXPECT_NE(app->err().find("Error"), std::string::npos) << app->err();
    EXPECT_NE(app->err().find("Drawing operation was attempted when there was no current window."),
              std::string::npos)
        << app->err();
}

// On Wayland SDL shows the "Error" box through zenity: the helper found on PATH gets the title,
// the text and one button, and once it has answered the run goes on to its end with no text on
// standard error. Here a stand-in of the test's own answers at once and writes down its words.
TEST_F(OnWayland, TheErrorBoxGoesToTheHelperOnPath) {
    TempDir helpers;
    const std::string words = helpers.file("words");
    write_file(helpers.file("zenity"),
               "#!/bin/sh\nfor word in \"$@\"; do printf '%s\\n' \"$word\"; done >>" + words +
                   "\necho end >>" + words + "\n");
    fs::permissions(helpers.file("zenity"), fs::perms::owner_all);
    ASSERT_NO_FATAL_FAILURE(start_on_wayland({"SDL_FRAMEBUFFER_ACCELERATION=0"}, helpers.path));
    ASSERT_TRUE(say("I\nL\n", HINT));
    EXPECT_EQ(app->wait_exit(5000), 0);
    // Two boxes: the failed opening's (the text says why the window cannot be shown) and the
    // pick's.
    const std::string said = read_file(words);
    const std::string box = "--icon-name\ndialog-error\n--title\nError\n--text\n";
    const std::size_t first = said.find(box);
    ASSERT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.compare(first + box.size(), 27, "The window cannot be shown:"), 0) << said;
    EXPECT_NE(said.find(box + "Drawing operation was attempted when there was no current window.\n",
                        first + 1),
              std::string::npos)
        << said;
    EXPECT_EQ(app->err().find("Error"), std::string::npos) << app->err();
}

// With both an X display and a Wayland socket the window stays on X11, where its place holds.
TEST_F(OnWayland, BothDisplaysGiveAnX11WindowAtItsPlace) {
    write_file(dir.file("editor-cfg.txt"), CONFIG);
    std::vector<std::string> env = bare_env();
    env.insert(env.end(), {x->env(), weston->env(), weston->runtime_env(), LEAK_SUPPRESSIONS});
    app = std::make_unique<Child>(VELMORA_BIN, dir.path, env);
    ASSERT_TRUE(app->wait_output(PROMPT, 10000)) << app->err();
    win = x->find_window(WINDOW_TITLE, 5000);
    ASSERT_NE(win, 0u) << "no X11 window";
    EXPECT_EQ(x->client_area(win), (Rect{0, 0, 640, 480}));
}

// An X display that does not answer and no Wayland socket: the failed opening tells why in the
// words of SDL's own search of drivers, and the first pick ends the run.
TEST(DriverChoice, ADisplayThatDoesNotAnswerIsAFailedOpening) {
    TempDir dir;
    write_file(dir.file("editor-cfg.txt"), CONFIG);
    std::vector<std::string> env = bare_env();
    env.insert(env.end(), {"DISPLAY=:999999", "XDG_RUNTIME_DIR=" + dir.path, LEAK_SUPPRESSIONS});
    RunResult r = run_program(VELMORA_BIN, dir.path, "I\nL\n", env, 10000);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("No window system is available"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("x11: "), std::string::npos) << r.err;
}

namespace {

bool program_installed(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t from = 0; from <= dirs.size();) {
        const std::size_t to = std::min(dirs.find(':', from), dirs.size());
        if (access((dirs.substr(from, to - from) + "/" + name).c_str(), X_OK) == 0) return true;
        from = to + 1;
    }
    return false;
}

// One view of sway's tree, as `swaymsg -t get_tree -r` prints it: from its id to its pid.
std::string sway_view(const std::string& tree, const std::string& name) {
    const auto at = tree.find("\"name\": \"" + name + "\"");
    if (at == std::string::npos) return "";
    const auto from = tree.rfind("\"id\": ", at), to = tree.find("\"pid\": ", at);
    return from == std::string::npos || to == std::string::npos ? "" : tree.substr(from, to - from);
}

bool floats_at_its_size(const std::string& view) {
    const auto rect = view.find("\"window_rect\": {");
    const auto end = view.find('}', rect);
    const std::string r = rect == std::string::npos ? "" : view.substr(rect, end - rect);
    return view.find("\"type\": \"floating_con\"") != std::string::npos &&
           view.find("\"fullscreen_mode\": 0") != std::string::npos &&
           r.find("\"width\": 640,") != std::string::npos &&
           r.find("\"height\": 480") != std::string::npos;
}

} // namespace

// sway, a tiling compositor, floats a window whose minimum and maximum sizes are the same at
// that size, instead of tiling it; its fullscreen is left at once. sway runs headless, as a
// normal user (it will not run as root): "nobody" when the tests run as root.
TEST(UnderSway, FloatsAtItsSizeAndLeavesFullscreen) {
    if (!program_installed("sway")) GTEST_SKIP() << "sway is not installed";
    TempDir runtime, dir;
    std::vector<std::string> wrapper;
    if (geteuid() == 0) {
        if (chown(runtime.path.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "no user nobody";
        wrapper = {"--reuid=65534", "--regid=65534", "--clear-groups", "sway"};
    }
    chmod(runtime.path.c_str(), 0700);
    write_file(runtime.file("sway.cfg"), "output * bg #336699 solid_color\n");
    std::vector<std::string> args = wrapper;
    args.insert(args.end(), {"-c", runtime.file("sway.cfg")});
    Child sway(wrapper.empty() ? "sway" : "setpriv", runtime.path,
               {"XDG_RUNTIME_DIR=" + runtime.path, "HOME=" + runtime.path, "WLR_BACKENDS=headless",
                "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1", "DISPLAY", "WAYLAND_DISPLAY",
                "SWAYSOCK"},
               wrapper.empty() ? std::vector<std::string>{"-c", runtime.file("sway.cfg")} : args);
    std::string ipc; // sway's socket for swaymsg, there once sway is up
    for (int tries = 0; ipc.empty() && tries < 250; ++tries) {
        for (const auto& f : std::filesystem::directory_iterator(runtime.path))
            if (f.path().filename().string().rfind("sway-ipc.", 0) == 0) ipc = f.path().string();
        if (ipc.empty()) sleep_ms(20);
    }
    if (ipc.empty()) GTEST_SKIP() << "sway did not come up: " << sway.err();
    auto swaymsg = [&](const std::vector<std::string>& a) {
        Child m("swaymsg", dir.path, {"SWAYSOCK=" + ipc}, a);
        m.wait_exit(5000);
        return m.out();
    };
    auto settles = [&] { // the view as sway has it, once it floats at 640 x 480
        std::string view;
        for (int tries = 0; tries < 250; ++tries, sleep_ms(20))
            if (floats_at_its_size(view =
                                       sway_view(swaymsg({"-t", "get_tree", "-r"}), WINDOW_TITLE)))
                return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "sway has it as:\n" << view;
    };
    write_file(dir.file("editor-cfg.txt"), CONFIG);
    Child app(VELMORA_BIN, dir.path,
              {"DISPLAY", "WAYLAND_DISPLAY=wayland-1", "XDG_RUNTIME_DIR=" + runtime.path,
               "SDL_VIDEODRIVER", LEAK_SUPPRESSIONS});
    ASSERT_TRUE(app.wait_output(PROMPT, 10000)) << app.err();
    EXPECT_TRUE(settles());
    EXPECT_NE(swaymsg({"[title=\"" + std::string(WINDOW_TITLE) + "\"]", "fullscreen", "enable"})
                  .find("\"success\": true"),
              std::string::npos);
    EXPECT_TRUE(settles()) << "after a fullscreen";
}
