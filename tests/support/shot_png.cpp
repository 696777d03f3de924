// Shots to and from PNG files through libpng's simplified API.
#include <png.h>

#include "tests/support/shot.h"

// Converts between a Shot's packed pixels and the rows of RGB bytes that libpng's simplified API
// works on: 0x00112233 is written as the bytes 11 22 33 and read back as the same value. Neither
// direction keeps state between calls, and a shot without area is refused before libpng is asked.
bool save_png(const std::string& path, const Shot& shot) {
    if (shot.width <= 0 || shot.height <= 0) return false;
    std::vector<unsigned char> rgb;
    rgb.reserve(shot.pixels.size() * 3);
    for (std::uint32_t p : shot.pixels)
        rgb.insert(rgb.end(),
                   {(unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p});
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(shot.width);
    image.height = png_uint_32(shot.height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), shot.width * 3, nullptr) !=
           0;
}

bool load_png(const std::string& path, Shot* shot, std::string* why) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        *why = image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    // The size depends on image.format, so that is set first. The zeros matter for a PNG with
    // transparency: given no background colour, libpng composes it onto what the buffer holds,
    // here black.
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
        *why = image.message;
        png_image_free(&image);
        return false;
    }
    shot->width = int(image.width);
    shot->height = int(image.height);
    shot->pixels.resize(std::size_t(shot->width) * std::size_t(shot->height));
    for (std::size_t i = 0; i < shot->pixels.size(); ++i)
        shot->pixels[i] =
            std::uint32_t(rgb[3 * i]) << 16 | std::uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    return true;
}
