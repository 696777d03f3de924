// The clean-up registry: the one list of temporary names that an early end of the process removes:
// at exit, at quick_exit, and on the ending signals while a save has taken them over. The safe file
// writer notes a name before the file exists and forgets it once the name is gone.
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

// For the span of a save on a thread that takes signals (the main thread): an ending signal at
// its default action removes the noted names first, then ends the process as it would have.
// A signal ignored or handled elsewhere is left as it is. Spans may overlap.
void take_over_ending_signals();
void give_back_ending_signals();
