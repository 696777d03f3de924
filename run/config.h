// The configuration reader: three keyword and number pairs from "editor-cfg.txt".
#pragma once

// Reads $MAXPRIM, $CORFUNDO and $CORPRIM into the three targets, in that order.
// Returns 1 when the file was opened and all three keywords were read, 0 otherwise.
int le_arqcfg(int* maxp, int* corf, int* corp);
