// The terminal's stops (SIGTSTP from Ctrl+Z, SIGTTIN and SIGTTOU for a job in the background)
// while one thread holds something that the rest of the desktop needs: the display's pointer
// and keyboard, held for an open menu. A process stopped with them held would leave no other
// program the pointer or the keyboard, the console where `fg` is typed included. While the
// guard is armed, a stop signal first asks that thread to let go, and waits for its word (for
// a bounded time), then the process stops as the signal's action before the guard's says (the
// default stop, or a handler that was there); after SIGCONT it goes on where it was.
#pragma once

// By the holding thread, before it takes hold: a stop from now on writes to wake_fd (an eventfd
// the thread's loop polls) and waits. Taken over are only the stop signals that are not ignored
// (an ignored one never stops the process). False when the guard cannot be had (no descriptor
// for the answer): the thread holds on without it.
bool stop_guard_arm(int wake_fd);
// Once it holds nothing any more: the stop signals' actions as they were.
void stop_guard_disarm();
// On the holding thread, at each turn of its loop: a stop is waiting for it to let go. It lets
// go, disarms the guard, then answers.
bool stop_guard_asked();
void stop_guard_answer();
// From a stop's asking until the process goes on after it: the thread takes no new hold.
bool stop_guard_stopping();

// Around a stretch in which another thread holds what the holding thread needs to let go (the
// display connection's lock): a stop signal that comes to this thread meanwhile waits for the
// stretch's end, where it is raised again. Cheap: no system call.
void stop_guard_hold();
void stop_guard_release();
