// read_mouse against reports posted from another thread, as the window thread would post them.
#include "kit_fixture.h"

#include <functional>
#include <thread>
#include <vector>

#include "editor/picking.h"

namespace {

using Step = std::function<void()>;

// Each group of steps lands during one pick: it runs, on a thread of its own, once a pick has
// begun a wait that no earlier group answered. Only the press that ends a pick wakes it, so every
// step of a group lands while the pick is blocked; a step that ended it early would leave the
// pick with that step's point. If a pick never waits, a last click frees it.
std::thread post_while_waiting(std::vector<std::vector<Step>> picks) {
    const unsigned start = headless_pick_waits();
    return std::thread([picks = std::move(picks), start] {
        unsigned seen = start;
        for (const std::vector<Step>& steps : picks) {
            if (!headless_await_pick_wait(seen, 5000)) {
                ADD_FAILURE() << "the pick did not wait for the next steps";
                headless_click(639, 479);
                return;
            }
            seen = headless_pick_waits();
            for (const Step& step : steps)
                step();
        }
    });
}

using PickTest = KitTest;

TEST_F(PickTest, PressBeforeThePickIsForgotten) {
    headless_click(10, 10);
    const unsigned waits = headless_pick_waits();
    std::thread poster = post_while_waiting({{[] { headless_click(200, 150); }}});
    int x = -1, y = -1;
    read_mouse(&x, &y);
    poster.join();
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(200, 150));
    EXPECT_EQ(headless_pick_waits() - waits, 1u) << "one blocking wait, no polling";
    EXPECT_TRUE(ismouseclick(WM_LBUTTONDOWN)) << "the press stays queued after the pick";
}

TEST_F(PickTest, InsertionTakesTwoPressesInTurn) {
    std::thread poster = post_while_waiting(
        {{[] { headless_click(200, 150); }}, {[] { headless_click(230, 190); }}});
    int p1x = -1, p1y = -1, p2x = -1, p2y = -1;
    read_mouse(&p1x, &p1y);
    read_mouse(&p2x, &p2y); // forgets the press that ended the first pick
    poster.join();
    EXPECT_EQ(std::make_pair(p1x, p1y), std::make_pair(200, 150));
    EXPECT_EQ(std::make_pair(p2x, p2y), std::make_pair(230, 190));
}

TEST_F(PickTest, OnlyAPlainLeftPressEndsThePick) {
    // A press and release just before the pick make the pick's first press a double click.
    headless_report(WM_LBUTTONDOWN, 50, 50, 1000);
    headless_report(WM_LBUTTONUP, 50, 50, 1040);
    std::thread poster = post_while_waiting({{
        [] { headless_report(WM_LBUTTONDOWN, 51, 50, 1100); }, // double click
        [] { headless_report(WM_LBUTTONUP, 51, 50, 1120); },
        [] { headless_report(WM_RBUTTONDOWN, 60, 60, 2000); },
        [] { headless_report(WM_RBUTTONUP, 60, 60, 2010); },
        [] { headless_report(WM_MBUTTONDOWN, 70, 70, 3000); },
        [] { headless_report(WM_MBUTTONUP, 70, 70, 3010); },
        [] { headless_report(WM_MOUSEWHEEL, 80, 80, 4000); },
        [] {
            headless_report(WM_LBUTTONDOWN, 700, 80, 5000); // outside: never reported
            headless_report(WM_MOUSEMOVE, 90, 90, 6000);
        },
        [] { headless_click(300, 301); },
    }});
    int x = -1, y = -1;
    read_mouse(&x, &y);
    poster.join();
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(300, 301));
}

TEST_F(PickTest, YieldsThePlaceOfThePressNotOfLaterMoves) {
    std::thread poster = post_while_waiting({{[] {
        // No move reaches the pick before the press, and a drag follows at once.
        headless_report(WM_LBUTTONDOWN, 20, 30, 1000);
        headless_report(WM_MOUSEMOVE, 40, 50, 1001);
        headless_report(WM_MOUSEMOVE, 45, 55, 1002);
    }}});
    int x = -1, y = -1;
    read_mouse(&x, &y);
    poster.join();
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(20, 30));
    EXPECT_EQ(std::make_pair(mousex(), mousey()), std::make_pair(45, 55));
}

// With a pick source the headless window answers each pick on the picking thread itself, in
// turn, and the pick never blocks: no other thread is needed (as in the command loop's fuzzing).
TEST_F(PickTest, APickSourceAnswersEachPickAtOnceOnThePickingThread) {
    static std::thread::id answered_on;
    headless_answer_picks([](unsigned k, int* x, int* y) {
        answered_on = std::this_thread::get_id();
        *x = 100 + static_cast<int>(k);
        *y = 200 - static_cast<int>(k);
        return true;
    });
    const unsigned waits = headless_pick_waits();
    std::vector<std::pair<int, int>> got;
    for (int i = 0; i < 3; ++i) {
        int x = -1, y = -1;
        read_mouse(&x, &y);
        got.emplace_back(x, y);
    }
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{100, 200}, {101, 199}, {102, 198}}));
    EXPECT_EQ(answered_on, std::this_thread::get_id());
    EXPECT_EQ(headless_pick_waits(), waits) << "a pick blocked";
    headless_reset(); // and the source is gone: a pick waits for a click again
    ASSERT_EQ(initwindow(640, 480), 0);
    std::thread poster = post_while_waiting({{[] { headless_click(5, 6); }}});
    int x = -1, y = -1;
    read_mouse(&x, &y);
    poster.join();
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(5, 6));
}

} // namespace
