// The clean-up registry: what an early end of the process must set right, at exit, at
// quick_exit, and on the ending signals while they are taken over. The one list of temporary
// names to remove, which the safe file writer notes before the file exists and forgets once the
// name is gone, and a few put-rights of other kinds (the console's terminal).
#pragma once

// A step that an early end must not cut in two: the ending signals wait in this thread, and an
// end from another thread (exit, quick_exit, a signal's handler) waits for the step's end.
// Steps do not nest; several threads' steps take turns.
void begin_step();
void end_step();

// Within a step: notes a name for removal at an early end. Returns its place in the list, or
// -1 when the name is too long or the list is full (then the file must not be made).
int note_temporary(const char* name);
// Within a step: the name at that place is gone or taken over; -1 is ignored.
void forget_temporary(int place);

// Notes a put-right: something other than a name that an early end must set right (the
// console's terminal). f runs at exit, at quick_exit and on a taken-over ending signal, after
// the names are removed, so it must be async-signal-safe; noting it twice notes it once.
// False when there is no room (a few are kept).
bool note_put_right(void (*f)());

// For the span of a save on a thread that takes signals (the main thread), or of the console's
// dialogue: an ending signal at its default action removes the noted names and runs the
// put-rights first, then ends the process as it would have. A signal ignored or handled
// elsewhere is left as it is. Spans may overlap.
void take_over_ending_signals();
void give_back_ending_signals();
