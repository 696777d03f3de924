// Two buffers in one shared-memory file; each keeps the box in which it differs from the
// picture, so that a present copies only that box and damages only what changed since the
// frame before.
#include "kit/wayland/shm_picture.h"

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

#include "kit/modules.h"

namespace {

PictureBox joined(const PictureBox& a, const PictureBox& b) {
    if (!a.any) return b;
    if (!b.any) return a;
    return {true, std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

void released(void* data, wl_buffer*) {
    static_cast<ShmBuffer*>(data)->busy = false;
}
const wl_buffer_listener release_listener = {released};

void frame_done(void* data, wl_callback* callback, std::uint32_t) {
    wl_callback_destroy(callback);
    static_cast<ShmPicture*>(data)->frame_pending = false;
}
const wl_callback_listener frame_listener = {frame_done};

void drop_buffers(ShmPicture& s) {
    for (ShmBuffer& b : s.b) {
        if (b.buffer) wl_buffer_destroy(b.buffer);
        b = ShmBuffer{};
    }
    if (s.memory) munmap(s.memory, s.bytes);
    s.memory = nullptr;
    s.bytes = 0;
}

// The box's pixels (rows of PICTURE_W) into the buffer, each a square of scale x scale.
void copy_box(int k, const std::uint32_t* pixels, std::uint32_t* to, const PictureBox& r) {
    const std::size_t stride = std::size_t(PICTURE_W) * std::size_t(k);
    const std::size_t width = std::size_t(r.right - r.left + 1) * std::size_t(k);
    for (int y = r.top; y <= r.bottom; ++y) {
        const std::uint32_t* from = pixels + std::size_t(y) * PICTURE_W + std::size_t(r.left);
        std::uint32_t* first =
            to + std::size_t(y) * std::size_t(k) * stride + std::size_t(r.left) * std::size_t(k);
        if (k == 1) {
            std::memcpy(first, from, width * 4);
            continue;
        }
        for (int x = 0; x <= r.right - r.left; ++x)
            std::fill_n(first + std::size_t(x) * std::size_t(k), k, from[x]);
        for (int dy = 1; dy < k; ++dy)
            std::memcpy(first + std::size_t(dy) * stride, first, width * 4);
    }
}

// The menu's box in picture pixels, none while it is shut or drawn for another scale.
PictureBox menu_box(int scale, const VelmoraMenuImage& im) {
    if (!im.pixels || im.zoom != scale) return {};
    return {true, im.x, im.y, im.x + im.width / scale - 1, im.y + im.height / scale - 1};
}

void lay_menu(int scale, std::uint32_t* to, const VelmoraMenuImage& im) {
    const std::size_t stride = std::size_t(PICTURE_W) * std::size_t(scale);
    for (int y = 0; y < im.height; ++y)
        std::memcpy(to + (std::size_t(im.y) * scale + std::size_t(y)) * stride +
                        std::size_t(im.x) * scale,
                    im.pixels + std::size_t(y) * std::size_t(im.width), std::size_t(im.width) * 4);
}

// Under the picture's lock: what was drawn since the last present joins every buffer's stale
// box, and the buffer to present gets the picture in its own.
struct Copy {
    ShmPicture* s;
    ShmBuffer* b;
    PictureBox changed;
};
void copy_stale(void* context, const std::uint32_t* pixels, VelmoraBox box) {
    Copy& c = *static_cast<Copy*>(context);
    c.changed = {box.any != 0, box.left, box.top, box.right, box.bottom};
    if (c.changed.any) c.s->drawn_on = true;
    for (ShmBuffer& each : c.s->b)
        each.stale = joined(each.stale, c.changed);
    if (c.b->stale.any) copy_box(c.s->scale, pixels, c.b->pixels, c.b->stale);
}

} // namespace

void shm_picture_menu_changed(ShmPicture& s) {
    s.menu_changed = true;
    s.owed = true;
}

bool shm_picture_make(ShmPicture& s, wl_shm* shm, int scale, std::string* why) {
    drop_buffers(s);
    s.scale = 0;
    const std::size_t frame = std::size_t(PICTURE_W) * PICTURE_H * 4 * std::size_t(scale) * scale;
    const int fd = memfd_create("velmora-picture", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, off_t(2 * frame)) != 0) {
        *why = std::string("No shared memory for the picture: ") + std::strerror(errno) + ".";
        if (fd >= 0) close(fd);
        return false;
    }
    void* memory = mmap(nullptr, 2 * frame, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        *why = std::string("No shared memory for the picture: ") + std::strerror(errno) + ".";
        close(fd);
        return false;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int(2 * frame));
    close(fd); // the compositor has its own copy of the descriptor once the request goes out
    s.memory = memory;
    s.bytes = 2 * frame;
    s.scale = scale;
    const int w = PICTURE_W * scale, h = PICTURE_H * scale;
    // A fresh file reads as zeros, which is black: a buffer differs from the picture only where
    // something has been drawn. The picture is black when the window opens.
    const PictureBox drawn =
        s.drawn_on ? PictureBox{true, 0, 0, PICTURE_W - 1, PICTURE_H - 1} : PictureBox{};
    for (int i = 0; i < 2; ++i) {
        ShmBuffer& b = s.b[i];
        b.buffer = wl_shm_pool_create_buffer(pool, int(std::size_t(i) * frame), w, h, w * 4,
                                             WL_SHM_FORMAT_XRGB8888);
        b.pixels = reinterpret_cast<std::uint32_t*>(static_cast<char*>(memory) + i * frame);
        b.stale = drawn;
        wl_buffer_add_listener(b.buffer, &release_listener, &b);
    }
    wl_shm_pool_destroy(pool);
    s.next = 0;
    s.whole = true;
    s.owed = true;
    return true;
}

void shm_picture_drop(ShmPicture& s) {
    drop_buffers(s);
    s = ShmPicture{};
}

bool shm_picture_present(ShmPicture& s, const VelmoraCore& core, wl_surface* surface) {
    if (s.scale == 0) return false;
    ShmBuffer* b = &s.b[s.next];
    if (b->busy) b = &s.b[1 - s.next];
    if (s.frame_pending || b->busy) {
        s.owed = true;
        return true;
    }
    s.owed = false;
    Copy copy{&s, b, {}};
    core.with_picture(copy_stale, &copy);
    PictureBox changed = copy.changed;
    b->stale = PictureBox{};
    const VelmoraMenuImage im = core.menu_image();
    const PictureBox menu = menu_box(s.scale, im);
    if (menu.any) {
        lay_menu(s.scale, b->pixels, im);
        b->stale = menu;
    }
    if (s.menu_changed) changed = joined(joined(changed, s.menu_last), menu);
    s.menu_last = menu;
    s.menu_changed = false;
    if (!s.whole && !changed.any) return true; // nothing new to show
    const int k = s.scale;
    wl_surface_attach(surface, b->buffer, 0, 0);
    if (s.whole)
        wl_surface_damage_buffer(surface, 0, 0, PICTURE_W * k, PICTURE_H * k);
    else
        wl_surface_damage_buffer(surface, changed.left * k, changed.top * k,
                                 (changed.right - changed.left + 1) * k,
                                 (changed.bottom - changed.top + 1) * k);
    s.whole = false;
    wl_callback_add_listener(wl_surface_frame(surface), &frame_listener, &s);
    s.frame_pending = true;
    wl_surface_commit(surface);
    b->busy = true;
    s.next = int(b - s.b) ^ 1;
    return true;
}
