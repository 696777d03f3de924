// The picture as a PNG file, encoded by libpng's simplified writer and saved as a new file.
// libpng is loaded at the first save: a run that never keeps its picture does not load it (and
// zlib under it) at its start.
#include "kit/picture_png.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <png.h>
#include <string>
#include <string_view>
#include <vector>

#include "kit/picture.h"
#include "sys/safe_file.h"

namespace {

static_assert(PNG_LIBPNG_VER_SONUM == 16, "the library loaded is the one of the header");

// The two calls of libpng's the save makes.
struct PngCalls {
    decltype(&png_image_write_to_memory) write = nullptr;
    decltype(&png_image_free) free = nullptr;
    std::string why; // when they could not be had
};

const PngCalls& png_calls() {
    static const PngCalls calls = [] {
        PngCalls c;
        // Kept loaded for the rest of the run: the next save needs it again.
        void* library = dlopen("libpng16.so.16", RTLD_LAZY | RTLD_LOCAL);
        if (!library) {
            const char* error = dlerror();
            c.why = std::string("libpng cannot be loaded: ") + (error ? error : "not found");
            return c;
        }
        c.write = reinterpret_cast<decltype(c.write)>(dlsym(library, "png_image_write_to_memory"));
        c.free = reinterpret_cast<decltype(c.free)>(dlsym(library, "png_image_free"));
        if (!c.write || !c.free) c.why = "libpng lacks its simplified writer";
        return c;
    }();
    return calls;
}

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
    const PngCalls& png_lib = png_calls();
    if (!png_lib.why.empty()) {
        *why = png_lib.why;
        return false;
    }
    const std::vector<unsigned char> rgb = rgb_rows(p);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = PICTURE_W;
    image.height = PICTURE_H;
    image.format = PNG_FORMAT_RGB;
    // Encoded once into a block that holds any image of this size, then written whole.
    std::vector<char> png(PNG_IMAGE_PNG_SIZE_MAX(image));
    png_alloc_size_t size = png.size();
    if (png_lib.write(&image, png.data(), &size, 0, rgb.data(), PICTURE_W * 3, nullptr) == 0) {
        *why = std::string("cannot encode the picture: ") + image.message;
        png_lib.free(&image);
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
