// The run globals: the primitive table and the numbers the configuration and the editor share.
#pragma once
#include "editor/primitives.h"

extern t_primitivas* TP; // the primitive table, MaxPrim records, owned by the run driver
extern int MaxPrim;      // capacity of the table, from $MAXPRIM
extern int TotPrim;      // records used, removed ones included, once editing has ended
extern int CorFundo;     // background colour number from $CORFUNDO (0..255)
extern int CorPrim;      // current drawing colour number (0..255)
