// Finding a module beside the program, or where the installed program keeps its modules.
#include "sys/program_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace {

std::string program_dir() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    // readlink ends nothing with a zero byte, so the string is built from the length n.
    const std::string p(path, std::size_t(n));
    const auto slash = p.rfind('/');
    // A program at "/prog" gives "", which the caller's "/" + file still turns into "/file".
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

} // namespace

void* program_module_symbol(const char* file, const char* symbol, std::string* why) {
    const std::string dir = program_dir();
    why->clear();
    for (const std::string& path : {dir + "/" + file, dir + "/" VELMORA_MODULE_DIR "/" + file}) {
        // RTLD_NOW makes an unresolved function fail here, while the next place can still be
        // tried.
        void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            if (!why->empty()) *why += "; ";
            *why += dlerror();
            continue;
        }
        // The handle stays open, as closing it could unmap s; *why may still hold the first
        // place's error.
        if (void* s = dlsym(h, symbol)) return s;
        *why = path + ": no " + symbol;
        dlclose(h);
    }
    return nullptr;
}
