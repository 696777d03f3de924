// A thread that holds something the rest of the desktop needs (the display's pointer and
// keyboard, held for an open menu) lets go of it before the process stops: a process stopped
// with them held would leave no other program the pointer or the keyboard, the console where
// `fg` is typed included. While the guard is armed, a stop (sys/stop_signals.h) asks that
// thread to let go and waits for its word, for a bounded time, before the process stops.
#pragma once

// By the holding thread, before it takes hold: a stop from now on writes to wake_fd (an eventfd
// the thread's loop polls) and waits. The first arming takes the stop signals over. False when
// the guard cannot be had (no descriptor for the answer, no room for its put-right): the
// thread holds on without it.
bool stop_guard_arm(int wake_fd);
// Once it holds nothing any more.
void stop_guard_disarm();
// On the holding thread, at each turn of its loop: a stop waits for it to let go. It lets go,
// then answers.
bool stop_guard_asked();
void stop_guard_answer();
