// The font module, loaded as the program's other modules are (kit/module_table.h).
#include "kit/menu_font.h"

#include "kit/module_table.h"

namespace {

struct Loaded {
    const VelmoraFont* table = nullptr;
    std::string failure;
};

Loaded load() {
    Loaded l;
    l.table = module_table(velmora_font_entry, &l.failure);
    return l;
}

} // namespace

bool menu_font_text(const char* utf8, int pixel_size, MenuText* text, std::string* why) {
    // Loaded once, at the first call, and the result is kept either way: after a failed load,
    // later calls return the same failure without trying again.
    static const Loaded module = load();
    if (!module.table) {
        *why = "the font module could not be loaded: " + module.failure;
        return false;
    }
    VelmoraText t{};
    char reason[256] = "";
    // A failed render returns before anything is written to *text, and without a release.
    if (!module.table->render(utf8, pixel_size, &t, reason, sizeof reason)) {
        *why = reason;
        return false;
    }
    text->width = t.width;
    text->height = t.height;
    text->baseline = t.baseline;
    // Copied before release, so the caller's vector owns its bytes: one per pixel, rows without
    // gaps, so 50 x 20 gives 1000.
    text->coverage.assign(t.coverage,
                          t.coverage + static_cast<std::size_t>(t.width) * std::size_t(t.height));
    module.table->release(&t);
    return true;
}
