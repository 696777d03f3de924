// The shell pause: show a prompt and wait for a key, as the console's "pause" command does.
#pragma once

// Stands in for the console shell's pause command, which the shells here do not have: the run
// calls it where that command runs, after "Pause" on an early end and "PAUSE" at the end of a
// whole run, and both wait alike, so it takes no command text. Never blocks on input that has
// ended.
void pausa_shell();
