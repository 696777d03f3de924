// The early end of the process from any thread (the window closed, the display lost, a drawing
// call with no window): status 0 at once, with no static destructor run under the main thread's
// feet. The functions registered with at_quick_exit put right what must be (the terminal, an
// unfinished file).
#pragma once

// What the console was told shows, then the process ends with status 0.
[[noreturn]] void end_early();
