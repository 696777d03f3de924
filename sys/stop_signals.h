// The process's stops: SIGTSTP (Ctrl+Z at the console), SIGTTIN and SIGTTOU (a job in the
// background that reads or writes its terminal), and SIGCONT, which ends them. One handler for
// all of them runs what must be put right before the process stops (the console's terminal
// given its own settings back; the display's pointer and keyboard let go) and what must be set
// again at the continue, and stops the process by the signal's default action in between. Only
// signals at their default are taken over: one that is ignored (a shell without job control)
// stays ignored, and one handled by someone else stays theirs.
#pragma once

// Notes what to put right: before_stop runs on the thread the stop came to, before the process
// stops; after_continue at the continue, or at once after before_stop where the stop was
// dropped (the default drops a terminal's stop for a process group no shell can continue).
// Either may be null; both must be async-signal-safe. Noting a pair twice notes it once. False
// when there is no room (a few are kept).
bool note_stop_put_right(void (*before_stop)(), void (*after_continue)());
// The stop signals and SIGCONT taken over for the rest of the run, where at their default;
// called again, it does nothing more.
void take_over_stop_signals();
// From a stop signal's coming until the process goes on after it: a thread that would take hold
// of something a put-right lets go of takes none meanwhile.
bool stop_under_way();

// Around a stretch in which this thread holds what a put-right needs (the display connection's
// lock, which the thread that lets go of the display takes): a stop that comes to this thread
// meanwhile waits for the stretch's end, where it comes again. No system call.
void stop_hold();
void stop_release();
