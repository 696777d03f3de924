// The console's terminal while the dialogue runs, and its settings given back at every end.
#pragma once

// From now on, where standard input is a terminal: Ctrl+S and Ctrl+Q typed at the console are
// keys like any other instead of stopping and starting its output (XON/XOFF flow control off,
// as full-screen terminal programs have it). The terminal's own settings come back at exit, at
// an early end (quick_exit), on an ending signal, and for as long as a stop (Ctrl+Z) lasts;
// they are set again on the continue. A terminal of a job in the background is left alone until
// the job is continued in the foreground. With standard input a pipe or a file, nothing changes.
// Called again, it does nothing more.
void prepara_terminal();

// The pause's wait for one key: no line, no echo, and what was typed before it dropped (in the
// background: once the job is continued in the foreground). False where standard input is no
// terminal.
bool terminal_em_modo_tecla();
// Back to the dialogue's settings after the key, the rest of a key of several bytes dropped.
void terminal_em_modo_dialogo();
