// The kit's one 640 x 480 picture: palette, lines, rectangles, circles, all clipped.
// Plain memory and a mutex of its own; knows nothing of windows or threads beyond the lock.
#pragma once
#include <cstdint>
#include <mutex>

constexpr int PICTURE_W = 640;
constexpr int PICTURE_H = 480;
constexpr int PICTURE_PAGE = 4096;

// Columns left..right and rows top..bottom of the picture; nothing at all while !any. All zero
// bytes when empty, so that the picture keeps living in zeroed static memory.
struct PictureBox {
    bool any = false;
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct Picture {
    std::mutex lock; // taken by every drawing call and every repaint
    // 0x00RRGGBB, on whole pages of their own (640 x 480 x 4 bytes is exactly 300 pages), so
    // that a backend may lay a shared-memory segment over them and the window system read the
    // picture where it is drawn.
    alignas(PICTURE_PAGE) std::uint32_t pixels[PICTURE_H][PICTURE_W]{};
    std::uint32_t colour = 0; // current colour as a triple (white once open)
    // Something drawn since the picture was last all black. A picture still black is not
    // cleared again, so its pages stay untouched: an editor that has drawn nothing yet pays
    // no memory for its picture.
    bool drawn_on = false;
    // The part drawn on since the window last showed the picture, so that a small drawing
    // shows by copying and presenting only its own few rows and columns.
    PictureBox changed;
};

// 0x00RRGGBB of a colour number: 0..15 the standard colours, 16..255 the shade (n, 0, 0).
// Numbers outside 0..255 have no colour: false, *rgb untouched.
bool picture_palette(int number, std::uint32_t* rgb);

// The drawing itself; the caller holds p.lock. Each marks the box it may have drawn in.
void picture_clear(Picture& p, std::uint32_t rgb);
void picture_line(Picture& p, int x1, int y1, int x2, int y2);
void picture_rectangle(Picture& p, int left, int top, int right, int bottom);
void picture_circle(Picture& p, int x, int y, int radius);

// The box drawn in since the last call, and forgets it; the caller holds p.lock.
PictureBox picture_take_changed(Picture& p);
