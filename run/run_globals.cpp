// Static storage for the run globals: all zero, TP null, before main begins.
#include "run/run_globals.h"

t_primitivas* TP;
int MaxPrim;
int TotPrim;
int CorFundo;
int CorPrim;
