// The picture as the X server reads it. On a 24-bit TrueColor visual of the picture's own
// layout (0x00RRGGBB in 32-bit pixels) at zoom 1, the picture's own pages are the MIT-SHM
// segment the server reads (no copy at all). At a larger zoom, or on a visual of other masks or
// depth (16-bit, as VNC servers give; 32-bit with alpha), what was drawn is converted into an
// image of its own, shared where MIT-SHM is to be had and put plainly where not (a remote
// display). A present never waits for the server, nor asks it for a completion event.
#pragma once
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <string>

// Where a visual keeps each channel of a pixel.
struct X11PixelLayout {
    int bits_per_pixel = 32; // 16 or 32
    int depth = 24;
    unsigned long red = 0, green = 0, blue = 0;
    unsigned long filler = 0; // bits of the depth in no channel (alpha): set, for opaque pixels
    bool picture_own = false; // 0x00RRGGBB as the picture has it: no conversion
};

// The default visual's layout; false with *why where the window cannot show its pixels
// (not TrueColor, or a pixel size other than 16 or 32 bits).
bool x11_pixel_layout(Display* dpy, X11PixelLayout* out, std::string* why);

struct X11Image {
    Display* dpy = nullptr;
    Window win = None;
    GC gc = nullptr;
    int zoom = 1;
    X11PixelLayout layout;
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool shared = false;       // the image is a MIT-SHM segment
    bool over_picture = false; // that segment lies over the picture's own pages
    bool own_data = false;     // an image in plain memory of its own
};

// Makes the image for window win at zoom (1 or more); false when no image can be had.
bool x11_image_open(X11Image& im, Display* dpy, Window win, Visual* visual,
                    const X11PixelLayout& layout, int zoom);
// Before the display closes on a failed opening: the picture back on private pages.
void x11_image_close(X11Image& im);
// Shows the whole picture, or only what was drawn since the last present; returns at once.
void x11_image_present(X11Image& im, bool whole);
// Puts width x height pixels 0x00RRGGBB (rows of width) at the corner of drawable d, in the
// visual's layout, with the image's GC.
void x11_image_put_pixels(X11Image& im, Drawable d, const std::uint32_t* pixels, int width,
                          int height);
