// A waiting pick sleeps through everything but its press: the kernel's count of the waiting
// thread's sleeps shows that no motion, release or other button woke it.
#include "kit_fixture.h"

#include <atomic>
#include <thread>
#include <unistd.h>

#include "editor/picking.h"
#include "tests/support/thread_sleeps.h"

namespace {

using PickWakeupTest = KitTest;

TEST_F(PickWakeupTest, OnlyTheLeftPressWakesAWaitingPick) {
    std::atomic<pid_t> picker{0};
    int x = -1, y = -1;
    const unsigned waits = headless_pick_waits();
    std::thread pick([&] {
        picker = gettid();
        read_mouse(&x, &y);
    });
    ASSERT_TRUE(headless_await_pick_wait(waits, 5000));
    const pid_t tid = picker;
    // The pick has announced its wait under the mouse lock; once asleep it is in that wait.
    ASSERT_TRUE(await_asleep(getpid(), tid));
    const long before = thread_sleeps(getpid(), tid);
    ASSERT_GE(before, 0);
    unsigned t = 100000;
    for (int i = 0; i < 1000; ++i) {
        headless_report(WM_MOUSEMOVE, i % 640, i % 480, t++);
        // A report that woke the pick leaves it runnable until it sleeps again; this waits
        // for that, so every wake-up is counted.
        ASSERT_TRUE(await_asleep(getpid(), tid));
    }
    const int others[] = {WM_LBUTTONUP,   WM_RBUTTONDOWN, WM_RBUTTONUP,
                          WM_MBUTTONDOWN, WM_MBUTTONUP,   WM_MOUSEWHEEL};
    for (int kind : others) {
        headless_report(kind, 5, 6, t++);
        ASSERT_TRUE(await_asleep(getpid(), tid));
    }
    EXPECT_EQ(thread_sleeps(getpid(), tid), before) << "the waiting pick was woken";
    EXPECT_EQ(headless_pick_waits(), waits + 1) << "one wait for the whole pick";
    headless_report(WM_LBUTTONDOWN, 321, 123, t + 10000);
    pick.join();
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(321, 123));
}

} // namespace
