// The early end: quick_exit, which runs the at_quick_exit clean-ups and no destructor.
#include "sys/early_end.h"

#include <cstdio>
#include <cstdlib>

void end_early() {
    std::fflush(stdout);
    std::quick_exit(0);
}
