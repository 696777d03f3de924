// The picture as the X server reads it. At zoom 1 the picture's own pages are the MIT-SHM
// segment the server reads (no copy at all); at a larger zoom, or where MIT-SHM is not to be
// had (a remote display), the picture goes through an image of its own or plain XPutImage.
// A present never waits for the server, nor asks it for a completion event: with the picture
// itself shared there is no buffer to hand back, and a change the server has not read yet is
// read with the next put, which the change itself asks for. Repaint requests are merged before
// they reach the window thread (one wake-up, one put for a burst of drawing).
#pragma once
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

struct X11Image {
    Display* dpy = nullptr;
    Window win = None;
    GC gc = nullptr;
    int zoom = 1;
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool shared = false;       // the image is a MIT-SHM segment
    bool over_picture = false; // that segment lies over the picture's own pages
    bool own_data = false;     // a zoomed image in plain memory of its own
};

// Makes the image for window win at zoom (1 or more); false when no image can be had.
bool x11_image_open(X11Image& im, Display* dpy, Window win, Visual* visual, int zoom);
// Before the display closes on a failed opening: the picture back on private pages.
void x11_image_close(X11Image& im);
// Shows the whole picture, or only what was drawn since the last present; returns at once.
void x11_image_present(X11Image& im, bool whole);
