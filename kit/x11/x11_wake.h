// The hand-off of a press from the window thread to a waiting pick, made a local wake-up. A
// wake-up of a thread asleep on another, idle processor costs this kind of virtual machine some
// 50 to 100 us; one on the waker's own processor, a few. So while a pick waits, the main thread
// sleeps on the processor the window thread last woke on, and the window thread, about to report
// a press from elsewhere, first gives the main thread every processor back: the hand-off is then
// an ordinary wake-up, never one stuck behind a busy processor. Nothing spins; pointer motion
// still wakes only the window thread.
#pragma once

// On the window thread: where it goes to sleep, each time.
void x11_wake_window_sleeps();
// On the window thread: a press is about to be reported.
void x11_wake_before_press();
// The core's wait hooks (mouse_on_waits), on the waiting thread.
void x11_wake_wait_begins();
void x11_wake_wait_ends();
