// The picture menu's first opening with fontconfig's cache still to be built for thousands of
// fonts: the text is rendered off the window thread, so the window goes on being served while
// fontconfig works. The font directory here holds a few thousand links to DejaVu Sans and one
// FIFO, whose open holds fontconfig's scan until the test lets it go: the load lasts exactly as
// long as the case needs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "editor_window.h"
#include "menu_popup.h"

// After gtest, whose names Xlib's macros (None) would break.
#include <X11/keysym.h>

namespace fs = std::filesystem;

namespace {

constexpr int STEP_MS = 5000;
constexpr int LINKS = 3000;
constexpr const char* DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr std::uint32_t MENU_BORDER = 0x7A7A7A; // kit/menu.cpp's

// A private fontconfig setup: its own font directory and an empty cache directory.
struct ColdFonts {
    TempDir dir;
    std::string fifo = dir.file("fonts/held.ttf");
    ColdFonts() {
        fs::create_directories(dir.file("fonts"));
        fs::create_directories(dir.file("cache"));
        for (int i = 0; i < LINKS; ++i)
            fs::create_symlink(DEJAVU, dir.file("fonts/dejavu-" + std::to_string(i) + ".ttf"));
        EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        write_file(dir.file("fonts.conf"),
                   "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                   "<fontconfig><dir>" +
                       dir.file("fonts") + "</dir><cachedir>" + dir.file("cache") +
                       "</cachedir></fontconfig>\n");
    }
    std::string env() const { return "FONTCONFIG_FILE=" + dir.file("fonts.conf"); }
    // fontconfig's scan goes on past the FIFO, which it finds to be no font.
    void let_go() const {
        const int fd = open(fifo.c_str(), O_WRONLY | O_CLOEXEC); // once the scan has it open
        EXPECT_GE(fd, 0);
        if (fd >= 0) close(fd);
    }
};

// Until a thread of the process waits in the FIFO's open: fontconfig is scanning. It reads the
// directory in name order, the links first: some 0.7 s of work in the plain build and 2.3 s
// under ThreadSanitizer on their own, over 5 s at times there beside the suite's other tests.
::testing::AssertionResult await_scan_held(pid_t pid) {
    constexpr int SCAN_MS = 30000;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (int tries = 0; tries < SCAN_MS / 10; ++tries, sleep_ms(10)) {
        std::error_code ec;
        for (const auto& t : fs::directory_iterator(tasks, ec))
            if (read_file(t.path().string() + "/wchan") == "wait_for_partner")
                return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no thread of the program opens the FIFO";
}

class ColdFontCache : public EditorWindow {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(start({fonts.env()})); }

    // Until the window shows exactly that picture.
    ::testing::AssertionResult await_picture(const Shot& wanted) {
        for (int tries = 0; tries < STEP_MS / 20; ++tries, sleep_ms(20))
            if (x->grab({area.x, area.y, 640, 480}).pixels == wanted.pixels)
                return ::testing::AssertionSuccess();
        screenshot("-not-repainted");
        return ::testing::AssertionFailure() << "the window does not show the picture";
    }

    ColdFonts fonts;
};

} // namespace

// While the font loads: no menu yet; a left press gives the waiting menu up and is the pick it
// would be without it, and the line it ends is drawn; an exposed window is repainted. Once the
// load is let go, the menu opens where the last right press asked for it.
TEST_F(ColdFontCache, TheWindowIsServedWhileTheMenusFontLoadsAndTheMenuComesAfter) {
    ASSERT_TRUE(say("I\nL\n", HINT));
    ASSERT_TRUE(pick(100, 100, echo(1, 100, 100)));
    x->click(sx(300), sy(200), 3);
    ASSERT_TRUE(await_scan_held(app->pid()));
    EXPECT_EQ(shown_menu(*x), 0u) << "a menu before its text";
    ASSERT_TRUE(pick(500, 300, echo(2, 500, 300) + inserted('L', 100, 100, 500, 300, 15)));
    expect_pixels({{300, 200, 0xFFFFFF, "the line's middle"}, {500, 300, 0xFFFFFF, "its end"}});
    const Shot drawn = screenshot("-drawn");

    x->click(sx(200), sy(150), 3); // the menu is asked for again
    const Window cover = x->cover({area.x, area.y, 640, 480}, 0x3366CC);
    x->destroy(cover);
    EXPECT_TRUE(await_picture(drawn)) << "not repainted while the font loads";
    EXPECT_EQ(shown_menu(*x), 0u) << "a menu before its text";

    fonts.let_go();
    Window menu = 0;
    for (int tries = 0; tries < STEP_MS / 10 && !menu; ++tries, sleep_ms(10))
        if (const Window m = shown_menu(*x);
            m && x->pixel(x->client_area(m).x, x->client_area(m).y) == MENU_BORDER)
            menu = m;
    ASSERT_NE(menu, 0u) << "no menu once its font has loaded; stderr:\n" << app->err();
    const Rect box = x->client_area(menu);
    EXPECT_EQ(box.x, sx(200));
    EXPECT_EQ(box.y, sy(150));
    screenshot("-menu");
    x->key("Escape");
    EXPECT_TRUE(await_picture(drawn)) << "after Escape";
    EXPECT_EQ(app->err(), "");
}

// A close while fontconfig is scanning ends the run at once with status 0: the load never
// ends here, as the FIFO is never let go.
TEST_F(ColdFontCache, AClosedWindowEndsTheRunAtOnceWhileTheMenusFontLoads) {
    x->click(sx(300), sy(200), 3);
    ASSERT_TRUE(await_scan_held(app->pid()));
    const std::string before = app->out();
    x->close_request(win);
    EXPECT_EQ(app->wait_exit(STEP_MS), 0);
    EXPECT_EQ(app->out(), before);
}
