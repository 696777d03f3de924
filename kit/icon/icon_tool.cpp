// Draws Velmora's icon for the build: as a PNG file of one size, for the icon theme the program
// installs into, or as the C++ source of the window's _NET_WM_ICON items at several sizes.
// Usage: velmora_icon_tool png SIZE FILE
//        velmora_icon_tool items FILE SIZE...
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/icon/icon_drawing.h"

namespace {

int write_png(const char* size_text, const char* file) {
    const int size = std::atoi(size_text);
    const std::vector<std::uint32_t> argb = icon_pixels(size);
    if (argb.empty()) {
        std::fprintf(stderr, "no icon of size %s\n", size_text);
        return 2;
    }
    std::vector<unsigned char> rgba;
    for (const std::uint32_t v : argb)
        for (int shift : {16, 8, 0, 24})
            rgba.push_back(static_cast<unsigned char>(v >> shift));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    if (png_image_write_to_file(&image, file, 0, rgba.data(), size * 4, nullptr) == 0) {
        std::fprintf(stderr, "%s: %s\n", file, image.message);
        return 1;
    }
    return 0;
}

int write_items(const char* file, int count, char** sizes) {
    std::vector<std::uint32_t> items;
    for (int i = 0; i < count; ++i) {
        const int size = std::atoi(sizes[i]);
        const std::vector<std::uint32_t> argb = icon_pixels(size);
        if (argb.empty()) {
            std::fprintf(stderr, "no icon of size %s\n", sizes[i]);
            return 2;
        }
        items.push_back(std::uint32_t(size));
        items.push_back(std::uint32_t(size));
        items.insert(items.end(), argb.begin(), argb.end());
    }
    std::string text = "// Made by velmora_icon_tool from kit/icon/icon_drawing.cpp: do not edit.\n"
                       "#include \"kit/icon/icon.h\"\n\n"
                       "const long velmora_icon_items[] = {\n";
    char item[24];
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::snprintf(item, sizeof item, "long(0x%08xu),", items[i]);
        text += i % 6 == 0 ? "    " : " ";
        text += item;
        if (i % 6 == 5 || i + 1 == items.size()) text += "\n";
    }
    text +=
        "};\nconst std::size_t velmora_icon_item_count = " + std::to_string(items.size()) + ";\n";
    std::FILE* out = std::fopen(file, "w");
    if (!out || std::fputs(text.c_str(), out) < 0 || std::fclose(out) != 0) {
        std::perror(file);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "png" && argc == 4) return write_png(argv[2], argv[3]);
    if (what == "items" && argc >= 4) return write_items(argv[2], argc - 3, argv + 3);
    std::fprintf(stderr, "usage: %s png SIZE FILE | items FILE SIZE...\n", argv[0]);
    return 2;
}
