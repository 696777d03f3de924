// What an early end of the process (the window closed, the display lost, a signal) must put right
// while a save runs: an unfinished temporary file is removed, a write in place is finished first.
#pragma once

// For the span of one save: handlers that remove the noted file before a signal's default end.
// A signal ignored or handled elsewhere is left as it is.
void salvamento_inicia();
void salvamento_termina();

// A step that an early end must not cut in two: signals wait in this thread, and an end from
// another thread waits for the step's end. Steps do not nest.
void trecho_inicia();
void trecho_termina();

// Within a step: the file an early end removes, or none.
void anota_temporario(const char* nome);
void esquece_temporario();
