// The early end of the process from any thread (the window closed, the display lost, a drawing
// call with no window): status 0 at once, with no static destructor run under the main thread's
// feet and no wait for anything the main thread may hold (stdio's locks, a blocked write). The
// functions registered with at_quick_exit put right what must be (the terminal, an unfinished
// file); they are async-signal-safe and take no lock the main thread can hold.
#pragma once

// The process ends with status 0.
[[noreturn]] void end_early();
// One line for standard error on the way out, straight to the descriptor (no stdio lock) and
// without waiting: where standard error takes nothing now (a terminal stopped by XOFF, a full
// pipe), the line is lost rather than the end held up.
// The pieces are joined into one line of at most 511 bytes, a longer middle piece cut.
void say_early(const char* first, const char* middle = "", const char* last = "");
