// The picture's pages shared with the X server (shmat with SHM_REMAP over them), or an image
// of its own for a zoomed window, or plain XPutImage of the picture where sharing fails.
#include "kit/x11/x11_image.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "kit/backend.h"
#include "kit/picture.h"

namespace {

constexpr std::size_t PICTURE_BYTES = sizeof(Picture::pixels);
static_assert(PICTURE_BYTES % PICTURE_PAGE == 0);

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

bool attach(X11Image& im, Visual* visual, int depth, int w, int h, void* over) {
    im.image = XShmCreateImage(im.dpy, visual, unsigned(depth), ZPixmap, nullptr, &im.shm,
                               unsigned(w), unsigned(h));
    if (!im.image) return false;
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

// The box's pixels into the zoomed image, each picture pixel a zoom x zoom square; the caller
// holds the picture's lock.
void zoom_box(X11Image& im, const Picture& p, int left, int top, int right, int bottom) {
    const int z = im.zoom;
    for (int y = top; y <= bottom; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(im.image->data + std::ptrdiff_t(y * z) *
                                                                          im.image->bytes_per_line);
        for (int x = left; x <= right; ++x)
            for (int k = 0; k < z; ++k)
                row[x * z + k] = p.pixels[y][x];
        for (int k = 1; k < z; ++k)
            std::memcpy(reinterpret_cast<char*>(row) +
                            std::ptrdiff_t(k) * im.image->bytes_per_line +
                            std::ptrdiff_t(left * z) * 4,
                        row + std::ptrdiff_t(left) * z, std::size_t((right - left + 1) * z) * 4);
    }
}

void put(X11Image& im, int x, int y, int w, int h) {
    if (im.shared) {
        XShmPutImage(im.dpy, im.win, im.gc, im.image, x, y, x, y, unsigned(w), unsigned(h), False);
    } else {
        XPutImage(im.dpy, im.win, im.gc, im.image, x, y, x, y, unsigned(w), unsigned(h));
    }
    XFlush(im.dpy);
}

} // namespace

bool x11_image_open(X11Image& im, Display* dpy, Window win, Visual* visual, int zoom) {
    im = X11Image{};
    im.dpy = dpy;
    im.win = win;
    im.zoom = zoom < 1 ? 1 : zoom;
    im.gc = XCreateGC(dpy, win, 0, nullptr);
    const int depth = 24;
    const int w = PICTURE_W * im.zoom, h = PICTURE_H * im.zoom;
    void* over = im.zoom == 1 ? static_cast<void*>(kit_picture().pixels) : nullptr;
    if (XShmQueryExtension(dpy) && attach(im, visual, depth, w, h, over)) {
        im.shared = true;
        im.over_picture = over != nullptr;
        return true;
    }
    drop_image(im);
    if (im.zoom == 1) {
        // Plain puts of the picture itself.
        im.image = XCreateImage(dpy, visual, depth, ZPixmap, 0,
                                reinterpret_cast<char*>(kit_picture().pixels), PICTURE_W, PICTURE_H,
                                32, PICTURE_W * 4);
        return im.image != nullptr;
    }
    char* data = static_cast<char*>(std::calloc(std::size_t(w) * std::size_t(h), 4));
    if (!data) return false;
    im.image = XCreateImage(dpy, visual, depth, ZPixmap, 0, data, unsigned(w), unsigned(h), 32, 0);
    if (!im.image) std::free(data);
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
    {
        std::lock_guard<std::mutex> g(p.lock);
        const PictureBox box = picture_take_changed(p);
        if (!whole) {
            if (!box.any) return;
            left = box.left, top = box.top, right = box.right, bottom = box.bottom;
        }
        if (!im.over_picture && im.zoom > 1) zoom_box(im, p, left, top, right, bottom);
    }
    const int z = im.zoom;
    put(im, left * z, top * z, (right - left + 1) * z, (bottom - top + 1) * z);
}
