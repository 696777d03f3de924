// Opening the window, and what every operation does when there is no window to act on.
#include "kit_fixture.h"

#include <functional>
#include <gmock/gmock.h>
#include <string>
#include <unistd.h>

#include "editor/picking.h"
#include "tests/support/capture.h"
#include "tests/support/console_texts.h"

namespace {

// What standard error holds when the kit is used with no window to act on.
const auto NO_WINDOW_BOX = ::testing::HasSubstr("Error: " + NO_WINDOW);

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        headless_reset();
    }
    void TearDown() override { headless_reset(); }
};

TEST_F(WindowTest, FirstWindowIsNumberZeroAndOnlyOneOpens) {
    EXPECT_EQ(initwindow(640, 480, "Windows BGI", 0, 0, false, true), 0);
    line(1, 1, 1, 1);
    EXPECT_EQ(initwindow(640, 480), -1);
    EXPECT_EQ(headless_pixel(1, 1), rgb_of(WHITE)) << "the open window stays current";
}

TEST_F(WindowTest, FailedOpeningShowsTheWindowSystemsWordsAndReturnsMinusOne) {
    headless_fail_open("cannot open display");
    CapturedStderr err;
    EXPECT_EQ(initwindow(640, 480), -1);
    EXPECT_EQ(err.take(), "Error: headless: cannot open display.\n");
}

TEST_F(WindowTest, OnlyA640By480AreaCanOpen) {
    CapturedStderr err;
    EXPECT_EQ(initwindow(800, 600), -1);
    EXPECT_THAT(err.take(), ::testing::StartsWith("Error: "));
    EXPECT_EXIT(line(0, 0, 1, 1), ::testing::ExitedWithCode(0), NO_WINDOW_BOX);
}

TEST_F(WindowTest, EveryOperationWithoutAWindowEndsTheProcessWithStatusZero) {
    const std::function<void()> operations[] = {
        [] { setcolor(RED); },
        [] { line(0, 0, 5, 5); },
        [] { rectangle(0, 0, 5, 5); },
        [] { circle(5, 5, 2); },
        [] { clearmouseclick(WM_LBUTTONDOWN); },
        [] { ismouseclick(WM_LBUTTONDOWN); },
        [] { mousex(); },
        [] { mousey(); },
        [] { waitmouseclick(WM_LBUTTONDOWN); },
        [] { peekmouseclick(WM_LBUTTONDOWN, nullptr, nullptr); },
    };
    headless_fail_open("no display");
    {
        const CapturedStderr quiet; // the failed opening's box
        ASSERT_EQ(initwindow(640, 480), -1);
    }
    for (const auto& op : operations)
        EXPECT_EXIT(op(), ::testing::ExitedWithCode(0), NO_WINDOW_BOX);
}

TEST_F(WindowTest, FirstPickWithoutAWindowEndsTheRunAfterWhatWasPrinted) {
    // A death test sees only standard error, so the child sends its standard output there too.
    headless_fail_open("no display");
    auto insert_command = [] {
        dup2(2, 1);
        initgraphics();
        std::printf("%s", HINT.c_str());
        int x = 0, y = 0;
        read_mouse(&x, &y);
    };
    EXPECT_EXIT(insert_command(), ::testing::ExitedWithCode(0),
                ::testing::HasSubstr(HINT + "Error: " + NO_WINDOW));
}

} // namespace
