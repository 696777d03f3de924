/*
 * Converts a paper's measures to points, then fits the picture into what the margins leave, by
 * width first and by height where that overflows.
 */
#include "kit/print/page_layout.h"

PageMedia media_from_hundredths_mm(int width, int length, int left, int right, int top,
                                   int bottom) {
    constexpr double POINTS = 72.0 / 2540.0; // per hundredth of a millimetre
    return {width * POINTS, length * POINTS, left * POINTS,
            right * POINTS, top * POINTS,    bottom * POINTS};
}

bool place_picture(const PageMedia& m, int thirds, int picture_w, int picture_h, PicturePlace* p) {
    const double printable_w = m.width - m.left - m.right;
    const double printable_h = m.length - m.top - m.bottom;
    // Refused before the divisions below, with *p left untouched; the negated test also refuses a
    // NaN size.
    if (!(printable_w > 0 && printable_h > 0) || picture_w <= 0 || picture_h <= 0 || thirds < 1 ||
        thirds > 3)
        return false;
    double w = printable_w * thirds / 3;
    double h = w * picture_h / picture_w;
    // A 640 x 480 picture at three thirds of an 800 x 500 area comes to 800 x 600, so it shrinks
    // to about 666.7 x 500.
    if (h > printable_h) {
        h = printable_h;
        w = h * picture_w / picture_h;
    }
    *p = {m.left + (printable_w - w) / 2, m.top, w, h};
    return true;
}
