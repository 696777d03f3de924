// The drawing-file writer: the table's primitives, as text, into "desenho.txt".
#pragma once

// Writes the records 0..tprim-1 of TP that were not removed. On failure prints its
// message, pauses and ends the process with status 0.
void salva_prim(int tprim);
