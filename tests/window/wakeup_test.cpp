// The real editor's main thread sleeps through the pointer's motion over a waiting pick: only
// the press wakes it.
#include "editor_window.h"

#include "tests/support/thread_sleeps.h"

namespace {

using EditorSleep = EditorWindow;

TEST_F(EditorSleep, MotionOverAWaitingPickDoesNotWakeTheMainThread) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(say("I\nL\n", HINT));
    const pid_t pid = app->pid(); // the main thread's id is the process's
    ASSERT_TRUE(await_asleep(pid, pid));
    const long before = thread_sleeps(pid, pid);
    for (int i = 0; i < 300; ++i)
        x->move_pointer(sx(10 + i), sy(20 + i % 200));
    // The window thread reads the moves before the press that follows them.
    ASSERT_TRUE(pick(400, 300, echo(1, 400, 300)));
    ASSERT_TRUE(await_asleep(pid, pid));
    // One wake-up for the press, then asleep in the second pick; at most one more if the lock
    // was busy as it woke. A wake-up per move would be hundreds.
    EXPECT_LE(thread_sleeps(pid, pid) - before, 2);
}

} // namespace
