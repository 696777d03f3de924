// The window on a native Wayland session: weston runs nested in the test's own Xvfb and the
// editor gets only its socket; real clicks and keys reach it through weston's output window.
// Also sway where it can run, and the choice between X11 and Wayland when both or neither answer.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <link.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "editor_window.h"
#include "program_copy.h"
#include "tests/support/desktop.h"
#include "tests/support/fault_point.h"

namespace fs = std::filesystem;

namespace {

constexpr int OUTPUT_W = 800, OUTPUT_H = 600; // weston's output, in logical pixels
constexpr int WAIT_MS = 5000;
const std::string LOST =
    "velmora: the connection to the Wayland display wayland-velmora was lost\n";

// The compositor places the window where it likes: the drawing area is the block of black, w x h
// and framed by something else, which nothing else on the desktop is.
bool find_black_area(const Shot& s, int w, int h, Rect* found) {
    for (int y = 0; y + h <= s.height; ++y)
        for (int x = 0; x + w <= s.width; ++x) {
            if (s.at(x, y) != 0 || (x > 0 && s.at(x - 1, y) == 0) || (y > 0 && s.at(x, y - 1) == 0))
                continue;
            if (s.at(x + w - 1, y) == 0 && s.at(x, y + h - 1) == 0 &&
                s.at(x + w - 1, y + h - 1) == 0 && s.at(x + w / 2, y + h / 2) == 0 &&
                (x + w >= s.width || s.at(x + w, y) != 0) &&
                (y + h >= s.height || s.at(x, y + h) != 0)) {
                *found = {x, y, w, h};
                return true;
            }
        }
    return false;
}

} // namespace

class OnWayland : public EditorWindow {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(start_desktop(1)); }

    void start_desktop(int output_scale) {
        try {
            // Room for the output's window at that scale.
            x = std::make_unique<XServer>(std::max(1024, OUTPUT_W * output_scale + 100),
                                          std::max(768, OUTPUT_H * output_scale + 100));
            weston = std::make_unique<NestedWeston>(*x, OUTPUT_W, OUTPUT_H, output_scale);
        } catch (const std::exception& e) {
            FAIL() << e.what();
        }
        scale = output_scale;
        output = x->client_area(weston->output());
    }

    // Only the compositor's socket, and only the case's helper programs on PATH.
    std::vector<std::string> wayland_env(const std::vector<std::string>& more,
                                         const std::string& helpers = NO_HELPERS) {
        std::vector<std::string> env = bare_env(helpers);
        env.push_back(LEAK_SUPPRESSIONS);
        if (weston) env.insert(env.end(), {weston->env(), weston->runtime_env()});
        if (sway) env.insert(env.end(), {sway->env(), sway->runtime_env()});
        env.insert(env.end(), more.begin(), more.end());
        return env;
    }

    // The editor with only the Wayland socket: no X display to fall back on.
    void start_on_wayland(const std::vector<std::string>& more = {},
                          Streams streams = Streams::pipes,
                          const std::string& helpers = NO_HELPERS) {
        write_file(dir.file("editor-cfg.txt"), CONFIG);
        app = std::make_unique<Child>(VELMORA_BIN, dir.path, wayland_env(more, helpers),
                                      std::vector<std::string>{}, streams);
        ASSERT_TRUE(app->wait_output(PROMPT, 10000)) << app->out() << app->err();
    }

    // Until the compositor shows the black drawing area, 640 x 480 picture pixels at the
    // output's scale; the screen places it.
    ::testing::AssertionResult wait_window(int timeout_ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        do {
            Shot s = x->grab(output);
            Rect r;
            if (find_black_area(s, 640 * scale, 480 * scale, &r)) {
                area = {output.x + r.x, output.y + r.y, r.width, r.height};
                return ::testing::AssertionSuccess();
            }
            sleep_ms(20);
        } while (std::chrono::steady_clock::now() < end);
        return ::testing::AssertionFailure() << "no window shown by the compositor";
    }

    // weston's x11 output follows the pointer by its moves, and takes the place of the pointer
    // anew when the pointer enters its window: each press comes from outside. The point is in
    // the server's pixels, from the drawing area's corner.
    void enter_and_press(int dx, int dy) {
        x->move_pointer(output.x + output.width + 50, output.y + output.height + 50);
        x->move_pointer(area.x + dx, area.y + dy);
        x->button(1, true);
        x->button(1, false);
    }

    // Until the compositor no longer shows a drawing area: the last window has gone.
    ::testing::AssertionResult window_gone(int timeout_ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        do {
            Rect r;
            if (!find_black_area(x->grab(output), 640 * scale, 480 * scale, &r))
                return ::testing::AssertionSuccess();
            sleep_ms(20);
        } while (std::chrono::steady_clock::now() < end);
        return ::testing::AssertionFailure() << "the window stays";
    }

    // A press at a device pixel of the area; waits for `until` on stdout.
    ::testing::AssertionResult press_at(int dx, int dy, const std::string& until) {
        if (auto r = waiting(); !r) return r; // the pick clears the queue before it waits
        const std::size_t from = app->out().size();
        enter_and_press(dx, dy);
        if (app->wait_output(until, WAIT_MS, from)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no \"" << until << "\"; stdout:\n" << app->out();
    }

    // A press on a picture pixel at scale 1.
    ::testing::AssertionResult wayland_pick(int px, int py, const std::string& until) {
        return press_at(px, py, until);
    }

    // The compositor's cursor onto a stretch of black far from the pixels looked at. It is moved
    // within the output: weston draws its own cursor, and a move out of its window is not always
    // followed (once its cursor's shadow stayed over the end of a line at the last press).
    void pointer_aside() { x->move_pointer(area.x + 450 * scale + 1, area.y + 400 * scale + 1); }

    // What the program has mapped: which libraries it loaded.
    std::string app_maps() const {
        return read_file("/proc/" + std::to_string(app->pid()) + "/maps");
    }

    std::unique_ptr<NestedWeston> weston;
    std::unique_ptr<NestedSway> sway; // one of the two
    Rect output;
    int scale = 1;
};

// Shown at its size with its title and fixed size, exact picks at the corners, the line on
// screen, and the close button of the frame that libdecor draws ending the run with status 0.
TEST_F(OnWayland, ShowsPicksDrawsAndClosesWithOnlyTheWaylandSocket) {
    ASSERT_NO_FATAL_FAILURE(start_on_wayland({"WAYLAND_DEBUG=client"})); // its requests logged
    ASSERT_TRUE(wait_window(WAIT_MS));
    const std::string requests = app->err();
    EXPECT_NE(requests.find(".set_title(\"Windows BGI\")"), std::string::npos)
        << "the toplevel got no title";
    // libdecor gives the sizes of the window with its title bar: the same for both.
    const auto min = requests.rfind(".set_min_size("), max = requests.rfind(".set_max_size(");
    ASSERT_NE(min, std::string::npos) << "no minimum size";
    ASSERT_NE(max, std::string::npos) << "no maximum size";
    EXPECT_EQ(requests.substr(min + 14, requests.find(')', min) - min - 14),
              requests.substr(max + 14, requests.find(')', max) - max - 14));
    EXPECT_EQ(requests.find("wl_egl"), std::string::npos) << "no GL is needed";
    // The Wayland window's own module serves: SDL2 and its libraries are not loaded.
    const std::string maps = app_maps();
    EXPECT_NE(maps.find("/velmora-wayland.so"), std::string::npos) << maps;
    EXPECT_EQ(maps.find("libSDL2"), std::string::npos) << "SDL2 loaded on a Wayland-only session";
    EXPECT_EQ(x->find_window(WINDOW_TITLE, 0), 0u) << "an X11 window: this was no Wayland run";
    ASSERT_TRUE(say("I\n", TYPE_PROMPT));
    ASSERT_TRUE(say("L\n", HINT));
    ASSERT_TRUE(wayland_pick(0, 0, echo(1, 0, 0)));
    ASSERT_TRUE(wayland_pick(639, 479, echo(2, 639, 479) + inserted('L', 0, 0, 639, 479, 15)));
    ASSERT_TRUE(say("I\nL\n", HINT));
    ASSERT_TRUE(wayland_pick(10, 20, echo(1, 10, 20)));
    ASSERT_TRUE(
        wayland_pick(600, 20, echo(2, 600, 20) + inserted('L', 10, 20, 600, 20, 15) + PROMPT));
    // The arrow shown over the picture: a surface of the program's own as the pointer's image.
    const std::string log = app->err();
    const auto cursor = log.find(".set_cursor(", requests.size());
    ASSERT_NE(cursor, std::string::npos) << "no pointer image set over the picture";
    EXPECT_NE(log.substr(cursor, log.find('\n', cursor) - cursor).find("wl_surface@"),
              std::string::npos)
        << log.substr(cursor, log.find('\n', cursor) - cursor);
    pointer_aside();
    expect_pixels({{0, 0, 0xFFFFFF, "the diagonal's first end"},
                   {639, 479, 0xFFFFFF, "the diagonal's last end"},
                   {320, 240, 0xFFFFFF, "the diagonal's middle"},
                   {10, 20, 0xFFFFFF, "first end"},
                   {305, 20, 0xFFFFFF, "middle"},
                   {600, 20, 0xFFFFFF, "last end"},
                   {9, 20, 0, "before the first end"},
                   {601, 20, 0, "after the last end"},
                   {305, 19, 0, "above the line"},
                   {305, 21, 0, "below the line"}});
    screenshot();

    // libdecor's frame: a title bar of 24 pixels over the drawing area, the close button at its
    // right end.
    const std::string before = app->out();
    enter_and_press(628, -12);
    EXPECT_EQ(app->wait_exit(WAIT_MS), 0);
    EXPECT_EQ(app->out(), before);
}

// A normal start and a pick say nothing on stderr: no Compose table, no library's chatter. Ctrl+S
// in the window keeps the picture, as on X11.
TEST_F(OnWayland, SaysNothingOnStderrAndSavesThePictureOnControlS) {
    ASSERT_NO_FATAL_FAILURE(start_on_wayland());
    ASSERT_TRUE(wait_window(WAIT_MS));
    ASSERT_TRUE(say("I\nL\n", HINT));
    ASSERT_TRUE(wayland_pick(100, 100, echo(1, 100, 100)));
    ASSERT_TRUE(wayland_pick(200, 150, inserted('L', 100, 100, 200, 150, 15) + PROMPT));
    EXPECT_EQ(app->err(), "");
    // The window has had a press: weston gave it the keyboard.
    chord(*x, "Control_L", "s");
    EXPECT_TRUE(app->wait_error("Picture saved as desenho.png\n", WAIT_MS)) << app->err();
    EXPECT_TRUE(std::filesystem::exists(dir.file("desenho.png")));
}

// The compositor gone in a pick: one line on stderr, status 0, like a lost X display.
TEST_F(OnWayland, ACompositorKilledInAPickIsALostDisplay) {
    ASSERT_NO_FATAL_FAILURE(start_on_wayland());
    ASSERT_TRUE(wait_window(WAIT_MS));
    ASSERT_TRUE(say("I\nL\n", HINT));
    weston->kill();
    EXPECT_EQ(app->wait_exit(WAIT_MS), 0);
    EXPECT_EQ(app->err(), LOST);
}

// At a terminal the final pause holds the terminal raw; the lost compositor gives it back.
TEST_F(OnWayland, ALostCompositorGivesTheTerminalBack) {
    ASSERT_NO_FATAL_FAILURE(start_on_wayland({}, Streams::terminal));
    ASSERT_TRUE(wait_window(WAIT_MS));
    auto line_mode = [&] {
        termios s{};
        return app->terminal_settings(&s) && (s.c_lflag & ICANON) && (s.c_lflag & ECHO);
    };
    ASSERT_TRUE(app->write("F\nS\n"));
    ASSERT_TRUE(app->wait_output(PAUSE_PROMPT, WAIT_MS)) << app->out();
    bool raw = false; // no event tells it: looked at often
    for (int i = 0; i < 200 && !raw; ++i, usleep(10000))
        raw = !line_mode();
    ASSERT_TRUE(raw) << "the pause did not take the terminal";
    weston->kill();
    EXPECT_TRUE(
        app->wait_output("the connection to the Wayland display wayland-velmora was lost", WAIT_MS))
        << app->out();
    EXPECT_EQ(app->wait_exit(WAIT_MS), 0);
    EXPECT_TRUE(line_mode()) << "the terminal was left raw";
}

// Where the kit's own window cannot start, SDL serves the session as before; where neither can,
// the failed opening gives both reasons, and the pick ends the run.
TEST_F(OnWayland, WhereTheNativeWindowCannotStartSdlServes) {
    FaultPoint no_memory(dir.path, "ftruncate:1:ENOMEM"); // the picture's shared memory
    ASSERT_NO_FATAL_FAILURE(start_on_wayland(no_memory.env()));
    ASSERT_TRUE(wait_window(WAIT_MS));
    ASSERT_TRUE(say("I\nL\n", HINT));
    ASSERT_TRUE(wayland_pick(30, 40, echo(1, 30, 40)));
}

TEST_F(OnWayland, WhereNeitherWindowCanStartTheOpeningFails) {
    FaultPoint no_memory(dir.path, "ftruncate:1:ENOMEM");
    std::vector<std::string> env = no_memory.env();
    env.push_back("SDL_FRAMEBUFFER_ACCELERATION=0"); // SDL's only way to show a picture there
    ASSERT_NO_FATAL_FAILURE(start_on_wayland(env));
    ASSERT_TRUE(say("I\nL\n", HINT));
    EXPECT_EQ(app->wait_exit(WAIT_MS), 0);
    EXPECT_NE(app->err().find("No shared memory for the picture: Cannot allocate memory."),
              std::string::npos)
        << app->err();
    EXPECT_NE(app->err().find("Drawing operation was attempted when there was no current window."),
              std::string::npos)
        << app->err();
}

// Where neither window can start, SDL shows the "Error" box through zenity: the helper found on
// PATH gets the title, the text and one button, and once it has answered the run goes on to its end
// with no text on standard error. Here a stand-in of the test's own answers at once and writes down
// its words.
TEST_F(OnWayland, TheErrorBoxGoesToTheHelperOnPath) {
    TempDir helpers;
    const std::string words = helpers.file("words");
    write_file(helpers.file("zenity"),
               "#!/bin/sh\nfor word in \"$@\"; do printf '%s\\n' \"$word\"; done >>" + words +
                   "\necho end >>" + words + "\n");
    fs::permissions(helpers.file("zenity"), fs::perms::owner_all);
    FaultPoint no_memory(dir.path, "ftruncate:1:ENOMEM"); // neither window can start
    std::vector<std::string> env = no_memory.env();
    env.push_back("SDL_FRAMEBUFFER_ACCELERATION=0");
    ASSERT_NO_FATAL_FAILURE(start_on_wayland(env, Streams::pipes, helpers.path));
    ASSERT_TRUE(say("I\nL\n", HINT));
    EXPECT_EQ(app->wait_exit(5000), 0);
    // Two boxes: the failed opening's (the text says why the window cannot be shown) and the
    // pick's.
    const std::string said = read_file(words);
    const std::string box = "--icon-name\ndialog-error\n--title\nError\n--text\n";
    const std::size_t first = said.find(box);
    ASSERT_NE(first, std::string::npos) << said;
    const std::string first_text =
        said.substr(first + box.size(), said.find('\n', first + box.size()) - first - box.size());
    EXPECT_NE(first_text.find("The window cannot be shown:"), std::string::npos) << said;
    EXPECT_NE(said.find(box + "Drawing operation was attempted when there was no current window.\n",
                        first + 1),
              std::string::npos)
        << said;
    EXPECT_EQ(app->err().find("Error"), std::string::npos) << app->err();
}

namespace {

std::string libm_path() {
    void* h = dlopen("libm.so.6", RTLD_NOW | RTLD_NOLOAD);
    link_map* map = nullptr;
    if (!h || dlinfo(h, RTLD_DI_LINKMAP, &map) != 0 || !map) return "";
    return map->l_name;
}

struct BrokenModule {
    const char* name;
    void (*spoil)(const ProgramCopy&);
    bool as_user;                           // run by a normal user: root reads a file of mode 000
    std::string (*why)(const ProgramCopy&); // the line's reason begins so
};

const BrokenModule BROKEN[] = {
    {"missing", [](const ProgramCopy& c) { fs::remove(c.module("wayland")); }, false,
     [](const ProgramCopy& c) {
         return "velmora-wayland.so is missing: it is neither in " + c.dir.path + " nor in ";
     }},
    {"unreadable", [](const ProgramCopy& c) { chmod(c.module("wayland").c_str(), 0); }, true,
     [](const ProgramCopy& c) {
         return c.module("wayland") + ": cannot open shared object file: Permission denied";
     }},
    {"truncated", [](const ProgramCopy& c) { fs::resize_file(c.module("wayland"), 4096); }, false,
     [](const ProgramCopy& c) {
         return c.module("wayland") + " is cut short: it has 4096 bytes of the ";
     }},
    {"a foreign library",
     [](const ProgramCopy& c) {
         fs::copy_file(libm_path(), c.module("wayland"), fs::copy_options::overwrite_existing);
     },
     false,
     [](const ProgramCopy& c) {
         return c.module("wayland") +
                " is not one of this program's modules: it has no velmora_wayland_entry";
     }},
    {"of another version",
     [](const ProgramCopy& c) {
         fs::copy_file(OTHER_VERSION_MODULE, c.module("wayland"),
                       fs::copy_options::overwrite_existing);
     },
     false,
     [](const ProgramCopy& c) {
         return c.module("wayland") + " was built for another version of the program";
     }},
};

} // namespace

// A Wayland window's module that is there to be tried and cannot be loaded is a fault: one line
// on stderr names the file and why, and SDL's window serves the session.
TEST_F(OnWayland, ABrokenModuleIsOneLineAndTheNextWindowServes) {
    ASSERT_FALSE(libm_path().empty());
    // As root, the case that needs a normal user runs as the user nobody, which is given weston's
    // socket by its absolute name.
    const bool as_root = geteuid() == 0;
    std::string runtime = weston->runtime_env().substr(std::string("XDG_RUNTIME_DIR=").size());
    chmod(runtime.c_str(), 0711);
    chmod((runtime + "/wayland-velmora").c_str(), 0777);
    write_file(dir.file("editor-cfg.txt"), CONFIG);
    for (const BrokenModule& c : BROKEN) {
        SCOPED_TRACE(c.name);
        const ProgramCopy copy;
        c.spoil(copy);
        std::vector<std::string> env = wayland_env({});
        std::vector<std::string> args;
        std::string exe = copy.bin();
        if (c.as_user && as_root) {
            env.push_back("WAYLAND_DISPLAY=" + runtime + "/wayland-velmora");
            ASSERT_EQ(chown(dir.path.c_str(), 65534, 65534), 0);
            args = {"--reuid=65534", "--regid=65534", "--clear-groups", copy.bin()};
            exe = "setpriv";
        }
        app = std::make_unique<Child>(exe, dir.path, env, args);
        ASSERT_TRUE(app->wait_output(PROMPT, 10000)) << app->out() << app->err();
        ASSERT_TRUE(wait_window(WAIT_MS));
        ASSERT_TRUE(say("I\nL\n", HINT));
        ASSERT_TRUE(wayland_pick(30, 40, echo(1, 30, 40)));
        EXPECT_NE(app_maps().find("libSDL2"), std::string::npos) << "not SDL's window";
        const std::string line = "The Wayland window's module could not be loaded: " + c.why(copy);
        const std::string err = app->err();
        EXPECT_EQ(err.rfind(line, 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        app->terminate(WAIT_MS);
        app.reset();
        if (as_root) {
            ASSERT_EQ(chown(dir.path.c_str(), 0, 0), 0);
        }
        ASSERT_TRUE(window_gone(WAIT_MS));
    }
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

// An X display that is named but does not answer (another user's XWayland, a display gone)
// leaves the Wayland socket to the kit's own Wayland window, not to SDL's: the window shows,
// without SDL2 loaded and without an "Error".
TEST_F(OnWayland, AnXDisplayThatDoesNotAnswerLeavesTheKitsOwnWaylandWindow) {
    ASSERT_NO_FATAL_FAILURE(start_on_wayland({"DISPLAY=:999999"}));
    ASSERT_TRUE(wait_window(WAIT_MS));
    const std::string maps = app_maps();
    EXPECT_NE(maps.find("/velmora-wayland.so"), std::string::npos) << maps;
    EXPECT_EQ(maps.find("libSDL2"), std::string::npos) << "SDL's window serves";
    EXPECT_EQ(app->err().find("Error"), std::string::npos) << app->err();
    ASSERT_TRUE(say("I\nL\n", HINT));
    ASSERT_TRUE(wayland_pick(10, 10, echo(1, 10, 10)));
}

// VELMORA_SCALE sets the buffer scale over the output's, as it sets the zoom on X11: the picture
// goes as 1280 x 960 at scale 2 to an output of scale 1, which shows it at 640 x 480; the picks
// stay the picture's pixels.
namespace {
bool has_picture_buffers(const std::string& log, int scale) {
    const std::string w = std::to_string(640 * scale), h = std::to_string(480 * scale);
    return log.find(", 0, " + w + ", " + h + ", " + std::to_string(640 * 4 * scale) + ", 1)") !=
               std::string::npos &&
           log.find(".set_buffer_scale(" + std::to_string(scale) + ")") != std::string::npos;
}
} // namespace

TEST_F(OnWayland, VelmoraScaleSetsTheBufferScale) {
    ASSERT_NO_FATAL_FAILURE(start_on_wayland({"VELMORA_SCALE=2", "WAYLAND_DEBUG=client"}));
    ASSERT_TRUE(wait_window(WAIT_MS)) << "no 640 x 480 area";
    EXPECT_TRUE(has_picture_buffers(app->err(), 2)) << app->err();
    ASSERT_TRUE(say("I\nL\n", HINT));
    ASSERT_TRUE(wayland_pick(0, 0, echo(1, 0, 0)));
    ASSERT_TRUE(wayland_pick(639, 479, echo(2, 639, 479)));
}

// weston at output scale 2: the picture is drawn in 2 x 2 squares, crisp, and a press at the
// middle of a square is that picture pixel's.
class OnWaylandScale2 : public OnWayland {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(start_desktop(2)); }
};

// VELMORA_SCALE=1 turns the zoom off: buffers of scale 1, which the compositor enlarges to the
// same 1280 x 960, a press still that of the picture pixel under it.
TEST_F(OnWaylandScale2, VelmoraScaleOneTurnsTheZoomOff) {
    ASSERT_NO_FATAL_FAILURE(start_on_wayland({"VELMORA_SCALE=1", "WAYLAND_DEBUG=client"}));
    ASSERT_TRUE(wait_window(WAIT_MS)) << "no 1280 x 960 area";
    EXPECT_TRUE(has_picture_buffers(app->err(), 1)) << app->err();
    EXPECT_FALSE(has_picture_buffers(app->err(), 2)) << app->err();
    ASSERT_TRUE(say("I\nL\n", HINT));
    ASSERT_TRUE(press_at(2 * 639 + 1, 2 * 479 + 1, echo(1, 639, 479)));
}

TEST_F(OnWaylandScale2, EachPicturePixelIsASquareAndPressesMapBack) {
    ASSERT_NO_FATAL_FAILURE(start_on_wayland());
    ASSERT_TRUE(wait_window(WAIT_MS)) << "no 1280 x 960 area";
    ASSERT_TRUE(say("I\nL\n", HINT));
    ASSERT_TRUE(press_at(2 * 0 + 1, 2 * 0 + 1, echo(1, 0, 0)));
    ASSERT_TRUE(press_at(2 * 639 + 1, 2 * 479 + 1, echo(2, 639, 479)));
    ASSERT_TRUE(app->wait_output(PROMPT, WAIT_MS, app->out().rfind(echo(2, 639, 479))));
    ASSERT_TRUE(say("I\nL\n", HINT));
    ASSERT_TRUE(press_at(2 * 100 + 1, 2 * 50 + 1, echo(1, 100, 50)));
    ASSERT_TRUE(press_at(2 * 300 + 1, 2 * 50 + 1, inserted('L', 100, 50, 300, 50, 15)));
    pointer_aside();
    Shot s = x->grab(area);
    auto lit = [&] {
        for (int px = 100; px <= 300; ++px)
            for (int d = 0; d < 4; ++d)
                if (s.at(2 * px + d % 2, 2 * 50 + d / 2) != 0xFFFFFF) return false;
        return true;
    };
    for (int i = 0; i < WAIT_MS / 20 && !lit(); ++i) {
        sleep_ms(20);
        s = x->grab(area);
    }
    for (int px = 100; px <= 300; ++px)
        for (int d = 0; d < 4; ++d)
            ASSERT_EQ(s.at(2 * px + d % 2, 2 * 50 + d / 2), 0xFFFFFFu)
                << "device pixel " << d << " of picture pixel (" << px << ", 50)";
    for (int px : {100, 200, 300}) {
        EXPECT_EQ(s.at(2 * px, 2 * 50 - 1), 0u) << "above (" << px << ", 50): not crisp";
        EXPECT_EQ(s.at(2 * px, 2 * 51), 0u) << "below (" << px << ", 50): not crisp";
    }
    EXPECT_EQ(s.at(2 * 99 + 1, 2 * 50), 0u) << "before the first end";
    EXPECT_EQ(s.at(2 * 301, 2 * 50), 0u) << "after the last end";
    for (int d = 0; d < 4; ++d) {
        EXPECT_EQ(s.at(d % 2, d / 2), 0xFFFFFFu) << "the diagonal's first end, pixel " << d;
        EXPECT_EQ(s.at(1278 + d % 2, 958 + d / 2), 0xFFFFFFu) << "its last end, pixel " << d;
    }
    screenshot();
}

// sway floats a window whose minimum and maximum sizes are the same, at that size, draws its
// frame itself, and closes it on its kill binding. As root, sway runs as the user nobody.
class OnSway : public OnWayland {
  protected:
    void SetUp() override {
        try {
            x = std::make_unique<XServer>();
            sway = std::make_unique<NestedSway>(*x, OUTPUT_W, OUTPUT_H);
        } catch (const std::exception& e) {
            FAIL() << e.what();
        }
        output = x->client_area(sway->output());
    }
};

TEST_F(OnSway, FloatsAtItsSizePicksDrawsAndClosesOnTheCompositorsKill) {
    ASSERT_NO_FATAL_FAILURE(start_on_wayland());
    ASSERT_TRUE(wait_window(WAIT_MS)) << "no 640 x 480 area: tiled?";
    // sway draws the frame (xdg-decoration): no libdecor plugin, none of its drawing libraries.
    const std::string maps = app_maps();
    EXPECT_EQ(maps.find("libdecor-cairo"), std::string::npos) << maps;
    EXPECT_EQ(maps.find("libcairo"), std::string::npos) << maps;
    ASSERT_TRUE(say("I\nL\n", HINT));
    ASSERT_TRUE(wayland_pick(0, 0, echo(1, 0, 0)));
    ASSERT_TRUE(wayland_pick(639, 479, inserted('L', 0, 0, 639, 479, 15) + PROMPT));
    pointer_aside();
    expect_pixels({{0, 0, 0xFFFFFF, "first end"},
                   {320, 240, 0xFFFFFF, "middle"},
                   {639, 479, 0xFFFFFF, "last end"},
                   {320, 230, 0, "beside the line"}});
    EXPECT_EQ(app->err(), "");
    const std::string before = app->out();
    ASSERT_TRUE(sway->close_focused());
    EXPECT_EQ(app->wait_exit(WAIT_MS), 0);
    EXPECT_EQ(app->out(), before);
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

// The picture menu on the native window, and on SDL's where the native one cannot start: laid
// over the picture where the right press opens it; Escape, or a press outside that no waiting
// pick takes, shuts it, and the picture shows as it was.
class MenuOnWayland : public OnWayland {
  protected:
    static constexpr std::uint32_t BORDER = 0x7A7A7A, BACKGROUND = 0xF5F5F5; // kit/menu.cpp's

    void right_press(int px, int py) {
        x->move_pointer(output.x + output.width + 50, output.y + output.height + 50);
        x->move_pointer(area.x + px, area.y + py);
        x->button(3, true);
        x->button(3, false);
    }

    // Until the menu shows with its corner at (px, py): its top border and background right of
    // the compositor's cursor, and text in its last row.
    ::testing::AssertionResult await_menu(int px, int py) {
        Shot s;
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
             std::chrono::steady_clock::now() < end; sleep_ms(20)) {
            s = x->grab({area.x, area.y, 640, 480});
            if (s.at(px + 100, py) != BORDER || s.at(px + 100, py + 2) != BACKGROUND) continue;
            int text = 0;
            for (int y = py + 4 + 3 * 22 + 9; y < py + 4 + 4 * 22 + 9; ++y)
                for (int dx = 8; dx < 90; ++dx)
                    text += (s.at(px + dx, y) & 0xFF) < 0x80;
            if (text > 40) return ::testing::AssertionSuccess();
        }
        screenshot("-no-menu");
        return ::testing::AssertionFailure() << "no menu at (" << px << ", " << py << ")";
    }

    ::testing::AssertionResult await_picture(const Shot& wanted) {
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
             std::chrono::steady_clock::now() < end; sleep_ms(20)) {
            pointer_aside();
            if (x->grab({area.x, area.y, 640, 480}).pixels == wanted.pixels)
                return ::testing::AssertionSuccess();
        }
        screenshot("-after");
        return ::testing::AssertionFailure() << "the picture does not show as it was";
    }

    void menu_over_the_picture(const std::vector<std::string>& env) {
        ASSERT_NO_FATAL_FAILURE(start_on_wayland(env));
        ASSERT_TRUE(wait_window(WAIT_MS));
        ASSERT_TRUE(say("I\nL\n", HINT));
        ASSERT_TRUE(wayland_pick(100, 100, echo(1, 100, 100)));
        ASSERT_TRUE(wayland_pick(500, 300, inserted('L', 100, 100, 500, 300, 15) + PROMPT));
        pointer_aside();
        expect_pixels({{300, 200, 0xFFFFFF, "the line's middle"}});
        const Shot before = screenshot("-before");

        ASSERT_TRUE(say("I\nL\n", HINT));
        ASSERT_TRUE(waiting());
        const std::string console = app->out();
        right_press(200, 150);
        ASSERT_TRUE(await_menu(200, 150));
        screenshot("-menu");
        x->key("Escape");
        ASSERT_TRUE(await_picture(before)) << "after Escape";
        right_press(250, 160);
        ASSERT_TRUE(await_menu(250, 160));
        enter_and_press(50, 400); // outside the menu: taken by it
        ASSERT_TRUE(await_picture(before)) << "after the press outside";
        EXPECT_EQ(app->out(), console) << "the menu's press reached the pick";
        ASSERT_TRUE(wayland_pick(500, 100, echo(1, 500, 100)));
        ASSERT_TRUE(wayland_pick(300, 60, inserted('L', 500, 100, 300, 60, 15) + PROMPT));
        // From the keyboard, at the pointer: the first entry lit, which Return chooses.
        const std::size_t from = app->err().size();
        x->key("Menu");
        ASSERT_TRUE(await_menu(300, 60));
        x->key("Return");
        EXPECT_TRUE(app->wait_error("Picture saved as desenho.png\n", WAIT_MS, from)) << app->err();
        EXPECT_EQ(app->out(), console + echo(1, 500, 100) + echo(2, 300, 60) +
                                  inserted('L', 500, 100, 300, 60, 15) + PROMPT);
    }
};

TEST_F(MenuOnWayland, OnTheNativeWindow) {
    ASSERT_NO_FATAL_FAILURE(menu_over_the_picture({}));
    EXPECT_EQ(app->err(), "Picture saved as desenho.png\n") << "more than the save's line";
}

// SDL's Wayland driver is spared the Compose table without xkbcommon's complaint about the file
// it was given in its place.
TEST_F(MenuOnWayland, OnSdlsWindow) {
    FaultPoint no_memory(dir.path, "ftruncate:1:ENOMEM"); // the native window's shared memory
    ASSERT_NO_FATAL_FAILURE(menu_over_the_picture(no_memory.env()));
    EXPECT_NE(app_maps().find("libSDL2"), std::string::npos) << "not SDL's window";
    EXPECT_EQ(app->err(), "Picture saved as desenho.png\n") << "more than the save's line";
}
