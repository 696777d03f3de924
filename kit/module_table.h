// The table a module's entry gives this build: its one C entry (kit/modules.h) looked up by the
// loader (sys/program_module.h) and called with this build's version.
#pragma once
#include <string>

#include "kit/modules.h"
#include "sys/program_module.h"

// The entry's table; null with *why when the module cannot be loaded, or was built from another
// tree and refuses this version (why begins with the file's path, or its name where it is
// missing). More arguments (a window module's VelmoraCore) follow the version. The name is
// written once, as the entry's.
#define module_table(entry, why, ...)                                                              \
    [&] {                                                                                          \
        std::string found_at;                                                                      \
        return module_table_of(module_entry(entry, (why), &found_at), found_at,                    \
                               (why)__VA_OPT__(, ) __VA_ARGS__);                                   \
    }()

template <typename Entry, typename... More>
auto module_table_of(Entry entry, const std::string& path, std::string* why, More... more) {
    decltype(entry(VELMORA_MODULE_VERSION, more...)) table = nullptr;
    if (!entry) return table;
    table = entry(VELMORA_MODULE_VERSION, more...);
    if (!table)
        *why = path + " was built for another version of the program (this one speaks version " +
               std::to_string(VELMORA_MODULE_VERSION) + " to its modules)";
    return table;
}
