// TEMPORARY, on the menu's branch only: stands in for the printing that its own branch builds,
// so that the menu links. Deleted when that branch is merged.
#include <cstdio>

#include "kit/print.h"

void ask_for_print(PrintWidth) {
    std::fflush(stdout);
    std::fprintf(stderr, "Picture not printed: printing is not built yet\n");
}
