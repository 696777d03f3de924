// The kit's side of printing: the picture copied at the ask, the module loaded at the first
// print, the outcome on stderr.
#include "kit/print.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/module_table.h"
#include "kit/picture.h"
#include "kit/serial_worker.h"

namespace {

// Loaded once, on the printer thread; a module that cannot be loaded is not tried again.
const VelmoraPrint* print_module(std::string* why) {
    static std::string failure;
    static const VelmoraPrint* const table = module_table(velmora_print_entry, &failure);
    *why = failure;
    return table;
}

void print_copy(const std::vector<std::uint32_t>& pixels, PrintWidth width) {
    std::string why;
    const VelmoraPrint* print = print_module(&why);
    if (!print) {
        std::fprintf(stderr, "Picture not printed: the printing module could not be loaded: %s\n",
                     why.c_str());
        return;
    }
    const int thirds = width == PrintWidth::small ? 1 : width == PrintWidth::medium ? 2 : 3;
    char line[1024];
    print->print_picture(pixels.data(), PICTURE_W, PICTURE_H, PICTURE_W, thirds, line, sizeof line);
    std::fprintf(stderr, "%s\n", line);
}

} // namespace

void ask_for_print(PrintWidth width) {
    static SerialWorker& printer = *new SerialWorker;
    // What the window shows at the ask. A picture still all black is not read, so that its
    // pages stay untouched.
    auto pixels = std::make_shared<std::vector<std::uint32_t>>(std::size_t(PICTURE_W) * PICTURE_H);
    Picture& p = kit_picture();
    {
        std::lock_guard<std::mutex> g(p.lock);
        if (p.drawn_on) {
            std::uint32_t* out = pixels->data();
            for (const auto& row : p.pixels)
                out = std::copy(std::begin(row), std::end(row), out);
        }
    }
    std::string why;
    if (!printer.ask([pixels, width] { print_copy(*pixels, width); }, &why))
        std::fprintf(stderr, "Picture not printed: %s\n", why.c_str());
}
