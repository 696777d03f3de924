// The picture as a PNG file, encoded by libpng's simplified writer and saved as a new file.
#include "kit/picture_png.h"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <png.h>
#include <string_view>
#include <vector>

#include "kit/picture.h"
#include "sys/safe_file.h"

namespace {

// The picture's rows as RGB bytes, copied under its lock: drawing waits for the copy only,
// not for the encoding.
std::vector<unsigned char> rgb_rows(Picture& p) {
    std::vector<unsigned char> rgb(static_cast<std::size_t>(PICTURE_W) * PICTURE_H * 3);
    unsigned char* out = rgb.data();
    std::lock_guard<std::mutex> g(p.lock);
    if (!p.drawn_on) return rgb; // all black: its pages are left unread, as the window does
    for (const auto& row : p.pixels)
        for (const std::uint32_t v : row) {
            *out++ = static_cast<unsigned char>(v >> 16);
            *out++ = static_cast<unsigned char>(v >> 8);
            *out++ = static_cast<unsigned char>(v);
        }
    return rgb;
}

} // namespace

bool picture_save_png(Picture& p, const std::string& dir, std::string* name, std::string* why) {
    const std::vector<unsigned char> rgb = rgb_rows(p);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = PICTURE_W;
    image.height = PICTURE_H;
    image.format = PNG_FORMAT_RGB;
    // Encoded once into a block that holds any image of this size, then written whole.
    std::vector<char> png(PNG_IMAGE_PNG_SIZE_MAX(image));
    png_alloc_size_t size = png.size();
    if (png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), PICTURE_W * 3,
                                  nullptr) == 0) {
        *why = std::string("cannot encode the picture: ") + image.message;
        png_image_free(&image);
        return false;
    }
    return create_in_series({dir, "desenho", ".png"}, std::string_view(png.data(), size), name,
                            why) == WriteOutcome::written;
}

void picture_keep_as_png(Picture& p) {
    std::string name, why;
    if (picture_save_png(p, ".", &name, &why))
        std::fprintf(stderr, "Picture saved as %s\n", name.c_str());
    else
        std::fprintf(stderr, "Picture not saved: %s\n", why.c_str());
}
