// The font module's loading: beside the program in the build tree, under the library directory
// once installed, as the SDL module is found.
#include "kit/menu_font.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

#include "kit/font/font_module.h"

namespace {

std::string program_dir() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    const std::string p(path, std::size_t(n));
    const auto slash = p.rfind('/');
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

struct Loaded {
    const VelmoraFont* table = nullptr;
    std::string failure;
};

Loaded load() {
    Loaded l;
    const std::string dir = program_dir();
    for (const std::string& path :
         {dir + "/velmora-font.so", dir + "/" VELMORA_MODULE_DIR "/velmora-font.so"}) {
        void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            if (!l.failure.empty()) l.failure += "; ";
            l.failure += dlerror();
            continue;
        }
        if (auto* t = static_cast<const VelmoraFont*>(dlsym(h, VELMORA_FONT_TABLE))) {
            l.table = t;
            return l;
        }
        l.failure = path + ": no " VELMORA_FONT_TABLE;
        dlclose(h);
    }
    return l;
}

} // namespace

bool menu_font_text(const char* utf8, int pixel_size, MenuText* text, std::string* why) {
    static const Loaded module = load();
    if (!module.table) {
        *why = "the font module could not be loaded: " + module.failure;
        return false;
    }
    VelmoraText t{};
    char reason[256] = "";
    if (!module.table->render(utf8, pixel_size, &t, reason, sizeof reason)) {
        *why = reason;
        return false;
    }
    text->width = t.width;
    text->height = t.height;
    text->baseline = t.baseline;
    text->coverage.assign(t.coverage,
                          t.coverage + static_cast<std::size_t>(t.width) * std::size_t(t.height));
    module.table->release(&t);
    return true;
}
