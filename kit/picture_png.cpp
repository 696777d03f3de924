// The picture as a PNG file, encoded by libpng's simplified writer into a new file.
#include "kit/picture_png.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <png.h>
#include <vector>

#include "kit/new_file.h"
#include "kit/picture.h"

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
    NewFile nf;
    if (!new_file_open(dir, "desenho", ".png", &nf, why)) return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = PICTURE_W;
    image.height = PICTURE_H;
    image.format = PNG_FORMAT_RGB;
    if (png_image_write_to_stdio(&image, nf.f, 0, rgb.data(), PICTURE_W * 3, nullptr) == 0) {
        const int e = errno;
        // A failed write (a full disk) is told in the system's words, not libpng's.
        *why = std::ferror(nf.f) ? std::string("cannot write the file: ") + std::strerror(e)
                                 : std::string("cannot encode the picture: ") + image.message;
        png_image_free(&image);
        new_file_discard(&nf);
        return false;
    }
    return new_file_publish(&nf, name, why);
}

void picture_keep_as_png(Picture& p) {
    std::string name, why;
    if (picture_save_png(p, ".", &name, &why))
        std::fprintf(stderr, "Picture saved as %s\n", name.c_str());
    else
        std::fprintf(stderr, "Picture not saved: %s\n", why.c_str());
}
