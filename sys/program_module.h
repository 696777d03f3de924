// The program's modules: shared objects it loads only when a feature first needs them (the
// Wayland window, the SDL backend, printing), so that start-up pays for none of their libraries.
// A module lies beside the program in the build tree, and under ../libexec/velmora from the
// installed program.
#pragma once
#include <string>

// The address of `symbol` in the module file `file` (a bare name such as "velmora-print.so"),
// loaded now and kept loaded; nullptr with *why (the loader's own words for each place tried).
void* program_module_symbol(const char* file, const char* symbol, std::string* why);
