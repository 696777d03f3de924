// The picture's pages shared with the X server (shmat with SHM_REMAP over them), or an image of
// its own the drawn pixels are converted (and zoomed) into, shared or put plainly.
#include "kit/x11/x11_image.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "kit/backend.h"
#include "kit/picture.h"

namespace {

constexpr std::size_t PICTURE_BYTES = sizeof(Picture::pixels);
static_assert(PICTURE_BYTES % PICTURE_PAGE == 0);

// ---- Pixel layouts ----

struct Channel {
    int shift = 0, bits = 0;
};

Channel channel_of(unsigned long mask) {
    Channel c;
    if (!mask) return c;
    while (!(mask & 1)) {
        mask >>= 1;
        ++c.shift;
    }
    while (mask & 1) {
        mask >>= 1;
        ++c.bits;
    }
    return c;
}

// An 8-bit value at a channel's place, its high bits kept where the channel is narrower.
unsigned long place(unsigned v, const Channel& c) {
    const unsigned long scaled = c.bits >= 8 ? static_cast<unsigned long>(v) << (c.bits - 8)
                                             : static_cast<unsigned long>(v) >> (8 - c.bits);
    return scaled << c.shift;
}

struct Converter {
    Channel red, green, blue;
    unsigned long filler;
    explicit Converter(const X11PixelLayout& l)
        : red(channel_of(l.red)), green(channel_of(l.green)), blue(channel_of(l.blue)),
          filler(l.filler) {}
    unsigned long operator()(std::uint32_t rgb) const {
        return place((rgb >> 16) & 0xFF, red) | place((rgb >> 8) & 0xFF, green) |
               place(rgb & 0xFF, blue) | filler;
    }
};

// Row y of an image from column x on, as pixels of its size.
template <typename P> P* row_at(XImage* image, int x, int y) {
    return reinterpret_cast<P*>(image->data + std::ptrdiff_t(y) * image->bytes_per_line) + x;
}

// Pixels of a box (rows of `stride`), converted and each made a zoom x zoom square, into the
// image at (left * zoom, top * zoom).
template <typename P>
void convert_box(XImage* image, const Converter& convert, const std::uint32_t* from, int stride,
                 int left, int top, int width, int height, int zoom) {
    for (int y = 0; y < height; ++y) {
        P* out = row_at<P>(image, left * zoom, (top + y) * zoom);
        const std::uint32_t* in = from + std::ptrdiff_t(y) * stride;
        for (int x = 0; x < width; ++x) {
            const P v = static_cast<P>(convert(in[x]));
            for (int k = 0; k < zoom; ++k)
                *out++ = v;
        }
        for (int k = 1; k < zoom; ++k)
            std::memcpy(row_at<P>(image, left * zoom, (top + y) * zoom + k),
                        row_at<P>(image, left * zoom, (top + y) * zoom),
                        std::size_t(width) * std::size_t(zoom) * sizeof(P));
    }
}

void convert_into(XImage* image, const X11PixelLayout& l, const std::uint32_t* from, int stride,
                  int left, int top, int width, int height, int zoom) {
    const Converter convert(l);
    if (l.bits_per_pixel == 16)
        convert_box<std::uint16_t>(image, convert, from, stride, left, top, width, height, zoom);
    else
        convert_box<std::uint32_t>(image, convert, from, stride, left, top, width, height, zoom);
}

// ---- Shared memory ----

// An X error on the attach (a server that cannot reach the segment) is waited for and noted.
bool attach_failed = false;
int note_error(Display*, XErrorEvent*) {
    attach_failed = true;
    return 0;
}

// Fresh private zero pages where the segment lay: the picture as if never shared. Without them
// the picture would be unmapped memory, so a failure here (which only an exhausted address
// space could bring) ends the process at once.
void picture_pages_back(void* at) {
    if (mmap(at, PICTURE_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1,
             0) == MAP_FAILED)
        std::abort();
}

bool attach(X11Image& im, Visual* visual, int w, int h, void* over) {
    im.image = XShmCreateImage(im.dpy, visual, unsigned(im.layout.depth), ZPixmap, nullptr, &im.shm,
                               unsigned(w), unsigned(h));
    if (!im.image || im.image->bits_per_pixel != im.layout.bits_per_pixel) return false;
    const std::size_t bytes = std::size_t(im.image->bytes_per_line) * std::size_t(h);
    if (over && im.image->bytes_per_line != PICTURE_W * 4) return false;
    im.shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (im.shm.shmid < 0) return false;
    void* at = shmat(im.shm.shmid, over, over ? SHM_REMAP : 0);
    if (at == reinterpret_cast<void*>(-1)) {
        shmctl(im.shm.shmid, IPC_RMID, nullptr);
        return false;
    }
    im.shm.shmaddr = im.image->data = static_cast<char*>(at);
    im.shm.readOnly = True;
    attach_failed = false;
    XErrorHandler before = XSetErrorHandler(note_error);
    const bool attached = XShmAttach(im.dpy, &im.shm) && (XSync(im.dpy, False), !attach_failed);
    XSetErrorHandler(before);
    // Once both sides hold it, the segment goes with the last of them, even on a crash.
    shmctl(im.shm.shmid, IPC_RMID, nullptr);
    if (attached) return true;
    shmdt(at);
    if (over) picture_pages_back(over);
    im.image->data = nullptr;
    return false;
}

void drop_image(X11Image& im) {
    if (!im.image) return;
    if (!im.own_data) im.image->data = nullptr; // a segment or the picture: not free()'s
    XDestroyImage(im.image);
    im.image = nullptr;
}

// An image in plain memory of its own, freed with it.
XImage* own_image(Display* dpy, Visual* visual, const X11PixelLayout& l, int w, int h) {
    char* data = static_cast<char*>(
        std::calloc(std::size_t(w) * std::size_t(h), std::size_t(l.bits_per_pixel / 8)));
    if (!data) return nullptr;
    XImage* image = XCreateImage(dpy, visual, unsigned(l.depth), ZPixmap, 0, data, unsigned(w),
                                 unsigned(h), l.bits_per_pixel, 0);
    if (!image) {
        std::free(data);
        return nullptr;
    }
    image->byte_order = LSBFirst; // as converted here; Xlib swaps for a server of the other order
    return image;
}

void put(X11Image& im, int x, int y, int w, int h) {
    if (im.shared) {
        XShmPutImage(im.dpy, im.win, im.gc, im.image, x, y, x, y, unsigned(w), unsigned(h), False);
    } else {
        XPutImage(im.dpy, im.win, im.gc, im.image, x, y, x, y, unsigned(w), unsigned(h));
    }
    XFlush(im.dpy);
}

Visual* visual_of(X11Image& im) {
    return DefaultVisual(im.dpy, DefaultScreen(im.dpy));
}

} // namespace

bool x11_pixel_layout(Display* dpy, X11PixelLayout* out, std::string* why) {
    const int screen = DefaultScreen(dpy);
    Visual* v = DefaultVisual(dpy, screen);
    X11PixelLayout l;
    l.depth = DefaultDepth(dpy, screen);
    int count = 0;
    l.bits_per_pixel = 0;
    if (XPixmapFormatValues* formats = XListPixmapFormats(dpy, &count)) {
        for (int i = 0; i < count; ++i)
            if (formats[i].depth == l.depth) l.bits_per_pixel = formats[i].bits_per_pixel;
        XFree(formats);
    }
    if (v->c_class != TrueColor || (l.bits_per_pixel != 16 && l.bits_per_pixel != 32)) {
        *why = "The X display's visual (depth " + std::to_string(l.depth) + ", " +
               std::to_string(l.bits_per_pixel) +
               " bits a pixel) is not a TrueColor one of 16 or 32-bit pixels.";
        return false;
    }
    l.red = v->red_mask;
    l.green = v->green_mask;
    l.blue = v->blue_mask;
    const unsigned long depth_bits = l.depth >= 32 ? 0xFFFFFFFFul : (1ul << l.depth) - 1;
    l.filler = depth_bits & ~(l.red | l.green | l.blue);
    l.picture_own = l.bits_per_pixel == 32 && l.filler == 0 && l.red == 0xFF0000 &&
                    l.green == 0xFF00 && l.blue == 0xFF && ImageByteOrder(dpy) == LSBFirst &&
                    std::endian::native == std::endian::little;
    *out = l;
    return true;
}

bool x11_image_open(X11Image& im, Display* dpy, Window win, Visual* visual,
                    const X11PixelLayout& layout, int zoom) {
    im = X11Image{};
    im.dpy = dpy;
    im.win = win;
    im.layout = layout;
    im.zoom = zoom < 1 ? 1 : zoom;
    im.gc = XCreateGC(dpy, win, 0, nullptr);
    const int w = PICTURE_W * im.zoom, h = PICTURE_H * im.zoom;
    const bool direct = layout.picture_own && im.zoom == 1;
    void* over = direct ? static_cast<void*>(kit_picture().pixels) : nullptr;
    if (XShmQueryExtension(dpy) && attach(im, visual, w, h, over)) {
        im.shared = true;
        im.over_picture = direct;
        return true;
    }
    drop_image(im);
    if (direct) {
        // Plain puts of the picture itself.
        im.image = XCreateImage(dpy, visual, unsigned(layout.depth), ZPixmap, 0,
                                reinterpret_cast<char*>(kit_picture().pixels), PICTURE_W, PICTURE_H,
                                32, PICTURE_W * 4);
        return im.image != nullptr;
    }
    im.image = own_image(dpy, visual, layout, w, h);
    im.own_data = im.image != nullptr; // XDestroyImage frees it
    return im.image != nullptr;
}

void x11_image_close(X11Image& im) {
    if (im.shared && im.image) {
        XShmDetach(im.dpy, &im.shm);
        XSync(im.dpy, False);
        shmdt(im.shm.shmaddr);
        if (im.over_picture) picture_pages_back(im.shm.shmaddr);
    }
    drop_image(im);
    if (im.gc) XFreeGC(im.dpy, im.gc);
    im.gc = nullptr;
}

void x11_image_present(X11Image& im, bool whole) {
    Picture& p = kit_picture();
    int left = 0, top = 0, right = PICTURE_W - 1, bottom = PICTURE_H - 1;
    const bool direct = im.layout.picture_own && im.zoom == 1;
    {
        std::lock_guard<std::mutex> g(p.lock);
        const PictureBox box = picture_take_changed(p);
        if (!whole) {
            if (!box.any) return;
            left = box.left, top = box.top, right = box.right, bottom = box.bottom;
        }
        if (!direct)
            convert_into(im.image, im.layout, &p.pixels[top][left], PICTURE_W, left, top,
                         right - left + 1, bottom - top + 1, im.zoom);
    }
    const int z = im.zoom;
    put(im, left * z, top * z, (right - left + 1) * z, (bottom - top + 1) * z);
}

void x11_image_put_pixels(X11Image& im, Drawable d, const std::uint32_t* pixels, int width,
                          int height) {
    XImage* x = nullptr;
    if (im.layout.picture_own) {
        x = XCreateImage(im.dpy, visual_of(im), unsigned(im.layout.depth), ZPixmap, 0,
                         reinterpret_cast<char*>(const_cast<std::uint32_t*>(pixels)),
                         unsigned(width), unsigned(height), 32, width * 4);
    } else if ((x = own_image(im.dpy, visual_of(im), im.layout, width, height))) {
        convert_into(x, im.layout, pixels, width, 0, 0, width, height, 1);
    }
    if (!x) return;
    XPutImage(im.dpy, d, im.gc, x, 0, 0, 0, 0, unsigned(width), unsigned(height));
    if (im.layout.picture_own) x->data = nullptr; // the caller's
    XDestroyImage(x);
}
