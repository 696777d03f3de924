// The kit's window as a user meets it: place, size, picks, pixels, repaint and closing,
// through the real velmora under an Xvfb of the test's own with real X input.

#include "editor_window.h"

#include <chrono>

#include <X11/extensions/XTest.h> // after gtest: X11 defines None
#include <X11/keysym.h>

namespace {

struct ScreenPoint {
    int x, y;
};

// How long after the first press of a double click the server takes the second: XTest holds the
// test's connection back that long. Well within the double-click time, and room enough for the
// next pick to be waiting before the second press comes.
constexpr int SECOND_PRESS_MS = 300;

// A left click, then a second one that the server takes SECOND_PRESS_MS later, both sent now.
void double_click(XServer& x, ScreenPoint first, ScreenPoint second) {
    Display* d = x.display();
    XTestFakeMotionEvent(d, -1, first.x, first.y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XTestFakeMotionEvent(d, -1, second.x, second.y, SECOND_PRESS_MS);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
}
} // namespace

using KitWindow = EditorWindow;

TEST_F(KitWindow, OpensTitledFixedSizeAtTheTopLeftAndBlack) {
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(x->title(win), WINDOW_TITLE);
    EXPECT_EQ(area, (Rect{0, 0, 640, 480})) << "no frame here: the outer corner is the client's";
    int w = 0, h = 0;
    EXPECT_TRUE(x->fixed_size(win, &w, &h)) << "minimum and maximum size hints must agree";
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    // The root is white, so a window that shows nothing cannot pass for a black picture.
    expect_pixels({{0, 0, 0, "top-left"},
                   {639, 0, 0, "top-right"},
                   {0, 479, 0, "bottom-left"},
                   {639, 479, 0, "bottom-right"},
                   {320, 240, 0, "centre"}});
    Shot s = screenshot();
    std::size_t lit = 0;
    for (auto p : s.pixels)
        lit += p != 0;
    EXPECT_EQ(lit, 0u) << "pixels of the new picture that are not black";
}

// Only a left press inside the drawing area ends a pick, and it yields exactly its own point,
// the picture's corners included. The presses that must not end a pick come before one that must,
// so the pick's point says which ended it.
TEST_F(KitWindow, PickYieldsTheExactPointOfTheLeftPressOnly) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(say("I\n", TYPE_PROMPT));
    ASSERT_TRUE(say("L\n", HINT));
    ASSERT_TRUE(waiting());
    const std::size_t from = app->out().size();
    // (A right press opens the picture menu: picture_menu_test.cpp has it.)
    x->click(sx(200), sy(200), 2);
    x->click(700, 300); // on the root, outside the window
    // The first press ends the pick; the second, within two pixels and 500 ms, is a double
    // click, and it comes while the next pick waits: it must not end that pick.
    const auto sent = std::chrono::steady_clock::now();
    double_click(*x, {sx(0), sy(0)}, {sx(1), sy(1)});
    ASSERT_TRUE(app->wait_output(echo(1, 0, 0), 5000, from)) << app->out();
    ASSERT_TRUE(waiting());
    ASSERT_LT(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(SECOND_PRESS_MS))
        << "the next pick began to wait only when the second press may have come already";

    // Pressed at the far corner, dragged away, released: the press decides. The server takes
    // these after the double click's second press.
    x->move_pointer(sx(639), sy(479));
    x->button(1, true);
    x->move_pointer(sx(600), sy(400));
    x->button(1, false);
    ASSERT_TRUE(
        app->wait_output(echo(2, 639, 479) + inserted('L', 0, 0, 639, 479, 15) + PROMPT, 5000))
        << app->out();
    EXPECT_EQ(app->out().substr(from),
              echo(1, 0, 0) + echo(2, 639, 479) + inserted('L', 0, 0, 639, 479, 15) + PROMPT)
        << "a middle, outside or double-click press ended a pick";
    expect_pixels(
        {{0, 0, rgb_of(15), "first end point"}, {639, 479, rgb_of(15), "second end point"}});
    screenshot();
}

// A click-to-focus window manager hands the window the focus, then passes the press on: that
// press still ends the pick, as a press in the window while the console is in front must.
TEST_F(KitWindow, APressThatBringsTheWindowTheFocusEndsThePick) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(say("I\n", TYPE_PROMPT));
    ASSERT_TRUE(say("L\n", HINT));
    Window console = x->cover({700, 500, 100, 100}, 0x333333); // stands in for the console
    x->focus(console);
    ASSERT_TRUE(waiting());
    x->focus(win);
    x->click(sx(50), sy(60));
    EXPECT_TRUE(app->wait_output(echo(1, 50, 60), 5000)) << "the focusing press was dropped";
    x->destroy(console);
}

// Commands come only from the console: keys typed into the window go nowhere.
TEST_F(KitWindow, KeysTypedIntoTheWindowAreNoCommands) {
    ASSERT_NO_FATAL_FAILURE(start());
    x->focus(win);
    for (const char* k : {"f", "Return", "s", "Return", "i", "space", "l", "Return"})
        x->key(k);
    // Ctrl+S after them: once its line is on stderr, the window has taken every key before it.
    type_keys({XK_Control_L, XK_s});
    ASSERT_TRUE(app->wait_error("Picture saved as desenho.png\n", 5000)) << app->err();
    ASSERT_TRUE(say("C\n5\n", colour_chosen(5) + PROMPT));
    EXPECT_EQ(app->out(), START + PROMPT + COLOUR_PROMPT + colour_chosen(5) + PROMPT);
}

// Each shape in its colour at its pixels, clipped where it leaves the picture.
TEST_F(KitWindow, ShapesShowInTheirColoursAtTheirPixels) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(say("C\n9\n", colour_chosen(9) + PROMPT));
    ASSERT_TRUE(insert('L', 300, 400, 100, 400, 9));
    ASSERT_TRUE(say("C\n14\n", colour_chosen(14) + PROMPT));
    ASSERT_TRUE(insert('R', 250, 50, 150, 10, 14)); // corners given bottom-right first
    ASSERT_TRUE(say("C\n100\n", colour_chosen(100) + PROMPT));
    ASSERT_TRUE(insert('C', 620, 300, 620, 340, 100)); // radius 40, over the right edge
    ASSERT_TRUE(say("C\n2\n", colour_chosen(2) + PROMPT));
    ASSERT_TRUE(insert('C', 40, 10, 40, 40, 2)); // radius 30, over the top edge

    const std::uint32_t blue = rgb_of(9), yellow = rgb_of(14), red = rgb_of(100), green = rgb_of(2);
    expect_pixels({
        {300, 400, blue, "line: first end"},
        {200, 400, blue, "line: middle"},
        {100, 400, blue, "line: second end"},
        {99, 400, 0, "line: before its end"},
        {301, 400, 0, "line: past its end"},
        {200, 399, 0, "line: one pixel wide"},
        {150, 10, yellow, "rectangle: top-left"},
        {250, 10, yellow, "rectangle: top-right"},
        {150, 50, yellow, "rectangle: bottom-left"},
        {250, 50, yellow, "rectangle: bottom-right"},
        {200, 10, yellow, "rectangle: top edge"},
        {150, 30, yellow, "rectangle: left edge"},
        {200, 30, 0, "rectangle: not filled"},
        {149, 30, 0, "rectangle: outside"},
        {580, 300, red, "right circle: leftmost"},
        {620, 260, red, "right circle: top"},
        {620, 340, red, "right circle: bottom"},
        {620, 300, 0, "right circle: centre"},
        {639, 300, 0, "right circle: inside, at the edge"},
        {20, 300, 0, "right circle: nothing wraps round to the left"},
        {10, 10, green, "top circle: leftmost"},
        {70, 10, green, "top circle: rightmost"},
        {40, 40, green, "top circle: bottom"},
        {40, 10, 0, "top circle: centre"},
        {40, 460, 0, "top circle: nothing wraps round to the bottom"},
    });
    screenshot();
}

// The picture comes back whenever the window is shown again: mapped after an unmap, or
// uncovered after another window lay over it.
TEST_F(KitWindow, MappingOrUncoveringShowsThePictureAgain) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(say("C\n10\n", colour_chosen(10) + PROMPT));
    ASSERT_TRUE(insert('R', 100, 100, 200, 150, 10));
    const std::vector<PixelCase> picture = {{100, 100, rgb_of(10), "rectangle corner"},
                                            {200, 150, rgb_of(10), "rectangle corner"},
                                            {150, 125, 0, "black inside"},
                                            {400, 300, 0, "black background"}};
    ASSERT_NO_FATAL_FAILURE(expect_pixels(picture));

    x->unmap(win);
    ASSERT_TRUE(x->wait_viewable(win, false, 2000));
    ASSERT_EQ(x->pixel(sx(150), sy(125)), 0xFFFFFFu) << "the root should show while unmapped";
    x->map(win);
    ASSERT_TRUE(x->wait_viewable(win, true, 2000));
    expect_pixels(picture);
    screenshot("-mapped");

    Window cover = x->cover({sx(50), sy(50), 400, 300}, 0x3366CC);
    ASSERT_EQ(x->pixel(sx(150), sy(125)), 0x3366CCu);
    x->destroy(cover);
    expect_pixels(picture);
    screenshot("-uncovered");
}

// The libraries mapped into a running process, as /proc/<pid>/maps lists them.
std::string mapped_files(pid_t pid) {
    return read_file("/proc/" + std::to_string(pid) + "/maps");
}

// On a 16-bit X server, as VNC servers give, the X11 window itself serves (the SDL module is
// not even loaded): the picture converted to the display's pixels shows the colours drawn, and
// a pick yields its exact point. The colours are those of 16-bit pixels: the line's white and a
// colour of full and no channels survive exactly.
TEST_F(KitWindow, OnASixteenBitDisplayTheX11WindowServesItWithExactPixelsAndPicks) {
    ASSERT_NO_FATAL_FAILURE(start_server(1024, 768, 16));
    ASSERT_EQ(DefaultDepth(x->display(), DefaultScreen(x->display())), 16);
    ASSERT_NO_FATAL_FAILURE(start_editor());
    ASSERT_TRUE(insert('L', 10, 20, 300, 200, 15));
    ASSERT_TRUE(say("C\n14\n", colour_chosen(14) + PROMPT));
    ASSERT_TRUE(insert('R', 400, 300, 639, 479, 14));
    expect_pixels({{10, 20, rgb_of(15), "the line's first end"},
                   {300, 200, rgb_of(15), "its second end"},
                   {155, 110, rgb_of(15), "its middle"},
                   {400, 300, rgb_of(14), "the rectangle's corner"},
                   {639, 479, rgb_of(14), "the picture's corner"},
                   {500, 400, 0, "black inside"}});
    screenshot();
    const std::string maps = mapped_files(app->pid());
    EXPECT_EQ(maps.find("libSDL2"), std::string::npos) << "SDL is loaded";
    EXPECT_EQ(maps.find("velmora-sdl.so"), std::string::npos) << "the SDL module is loaded";
    EXPECT_NE(maps.find("libX11"), std::string::npos) << "not the X11 window";
}

// A delete request from the window manager's protocol ends the run at once with status 0,
// prints nothing more, and leaves the drawing file to what the run had done.
struct CloseCase {
    const char* name;
    int stage; // how far the run gets before the close; see below
};
void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.name;
}
constexpr int AT_FIRST_PROMPT = 0, IN_FIRST_PICK = 1, IN_SECOND_PICK = 2,
              AT_PROMPT_AFTER_A_LINE = 3, IN_FINAL_PAUSE = 4;

class WindowClose : public EditorWindow, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(WindowClose, EndsTheRunWithStatusZeroAndNothingMore) {
    const int stage = GetParam().stage;
    const std::string old_drawing = "L 1 2 3 4 5\n";
    write_file(dir.file("desenho.txt"), old_drawing);
    ASSERT_NO_FATAL_FAILURE(start());
    if (stage >= IN_FIRST_PICK) {
        ASSERT_TRUE(say("I\n", TYPE_PROMPT));
        ASSERT_TRUE(say("L\n", HINT));
    }
    if (stage >= IN_SECOND_PICK) {
        ASSERT_TRUE(pick(10, 20, echo(1, 10, 20)));
    }
    if (stage >= AT_PROMPT_AFTER_A_LINE) {
        ASSERT_TRUE(pick(30, 40, echo(2, 30, 40) + inserted('L', 10, 20, 30, 40, 15) + PROMPT));
    }
    if (stage >= IN_FINAL_PAUSE) {
        ASSERT_TRUE(say("F\nS\n", PAUSE_PROMPT));
    }

    ASSERT_TRUE(waiting()); // the run has settled in its wait
    const std::string before = app->out();
    x->close_request(win);
    EXPECT_EQ(app->wait_exit(5000), 0);
    EXPECT_EQ(app->out(), before);
    EXPECT_EQ(app->err(), "");
    // Only a run that got through its saving phase has written the drawing.
    EXPECT_EQ(read_file(dir.file("desenho.txt")),
              stage == IN_FINAL_PAUSE ? "L 10 20 30 40 15\n" : old_drawing);
}

INSTANTIATE_TEST_SUITE_P(Stages, WindowClose,
                         ::testing::Values(CloseCase{"AtTheFirstPrompt", AT_FIRST_PROMPT},
                                           CloseCase{"DuringTheFirstPick", IN_FIRST_PICK},
                                           CloseCase{"DuringTheSecondPick", IN_SECOND_PICK},
                                           CloseCase{"AtThePromptAfterALine",
                                                     AT_PROMPT_AFTER_A_LINE},
                                           CloseCase{"DuringTheFinalPause", IN_FINAL_PAUSE}),
                         [](const auto& info) { return std::string(info.param.name); });
