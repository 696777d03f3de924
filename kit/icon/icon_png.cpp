// Writes Velmora's icon at one size as a PNG file, for the icon theme the program installs
// into. Usage: velmora_icon_png SIZE FILE
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kit/icon/icon.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SIZE FILE\n", argv[0]);
        return 2;
    }
    const int size = std::atoi(argv[1]);
    const std::vector<std::uint32_t> argb = icon_pixels(size);
    if (argb.empty()) {
        std::fprintf(stderr, "%s: no icon of size %s\n", argv[0], argv[1]);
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
    if (png_image_write_to_file(&image, argv[2], 0, rgba.data(), size * 4, nullptr) == 0) {
        std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[2], image.message);
        return 1;
    }
    return 0;
}
