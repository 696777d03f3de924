// The program's modules: shared objects it loads only when a feature first needs them (printing,
// the menu's font, the Wayland and SDL windows), so that start-up pays for none of their
// libraries. A module lies beside the program in the build tree, and under ../libexec/velmora
// from the installed program. The module velmora-NAME.so exports one entry, velmora_NAME_entry,
// declared in kit/modules.h.
#pragma once
#include <string>

// The address of `symbol` in the module file `file` (a bare name such as "velmora-print.so"),
// loaded now and kept loaded; nullptr with *why, a sentence that begins with the file's path (or
// its name, where it is in neither place). The first of the two places that has the file is the
// one: the file there loads or is refused, and is not passed over for the other. A file, a link
// to one, or a directory holding either, that anyone but root and this user could have written
// is refused before anything of it runs. *path, when given, is the file found ("" for none).
void* program_module_symbol(const char* file, const char* symbol, std::string* why,
                            std::string* path = nullptr);
// The same, from the one directory dir.
void* module_symbol_in(const std::string& dir, const char* file, const char* symbol,
                       std::string* why);
// The file that holds an entry: "velmora_print_entry" is in "velmora-print.so".
std::string module_file_of(const char* entry);

// A module's entry, typed by its declaration, from its file: a change to the declaration fails to
// build at each call and in the module that defines it. Null with *why; *path (optional) is the
// file found.
#define module_entry(entry, why, ...)                                                              \
    reinterpret_cast<decltype(&(entry))>(program_module_symbol(                                    \
        module_file_of(#entry).c_str(), #entry, (why)__VA_OPT__(, ) __VA_ARGS__))
