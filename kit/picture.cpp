// Raster rules of the picture. Coordinates may be anything an int holds: the work is bounded by
// the picture's size, never by the shape's, so a far-off shape costs no more than a visible one.
#include "kit/picture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::uint32_t STANDARD[16] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x808080, 0x8080FF, 0x80FF80, 0x80FFFF, 0xFF8080, 0xFF80FF, 0xFFFF00, 0xFFFFFF,
};

inline void plot(Picture& p, long long x, long long y) {
    if (x >= 0 && x < PICTURE_W && y >= 0 && y < PICTURE_H) p.pixels[y][x] = p.colour;
}

// Largest integer v >= 0 with v * v <= n.
unsigned long long isqrt(unsigned long long n) {
    auto v = static_cast<unsigned long long>(std::sqrt(static_cast<long double>(n)));
    while (v > 0 && v * v > n)
        --v;
    while ((v + 1) * (v + 1) <= n)
        ++v;
    return v;
}

// Adds the box through two corners, clipped to the picture, to what has changed.
void mark(Picture& p, long long x1, long long y1, long long x2, long long y2) {
    const long long left = std::max(std::min(x1, x2), 0LL);
    const long long right = std::min(std::max(x1, x2), static_cast<long long>(PICTURE_W - 1));
    const long long top = std::max(std::min(y1, y2), 0LL);
    const long long bottom = std::min(std::max(y1, y2), static_cast<long long>(PICTURE_H - 1));
    if (left > right || top > bottom) return;
    PictureBox& c = p.changed;
    const PictureBox box{true, static_cast<int>(left), static_cast<int>(top),
                         static_cast<int>(right), static_cast<int>(bottom)};
    if (!c.any) {
        c = box;
        return;
    }
    c.left = std::min(c.left, box.left);
    c.top = std::min(c.top, box.top);
    c.right = std::max(c.right, box.right);
    c.bottom = std::max(c.bottom, box.bottom);
}

} // namespace

PictureBox picture_take_changed(Picture& p) {
    const PictureBox box = p.changed;
    p.changed = PictureBox{};
    return box;
}

bool picture_palette(int number, std::uint32_t* rgb) {
    if (number < 0 || number > 255) return false;
    *rgb = number < 16 ? STANDARD[number] : static_cast<std::uint32_t>(number) << 16;
    return true;
}

void picture_clear(Picture& p, std::uint32_t rgb) {
    if (!p.drawn_on && rgb == 0) return;
    if (rgb == 0) {
        std::memset(p.pixels, 0, sizeof p.pixels); // one library call, whatever the build adds
    } else {
        for (auto& row : p.pixels)
            std::fill(std::begin(row), std::end(row), rgb);
    }
    p.drawn_on = rgb != 0;
    mark(p, 0, 0, PICTURE_W - 1, PICTURE_H - 1);
}

// Bresenham's line: at k steps along the leading axis the other axis has moved
// round(k * d_minor / d_major), halves rounded away from the start. The error term at the first
// visible step is computed directly, so only the steps inside the picture are walked.
void picture_line(Picture& p, int x1, int y1, int x2, int y2) {
    p.drawn_on = true;
    mark(p, x1, y1, x2, y2);
    const long long dx = static_cast<long long>(x2) - x1;
    const long long dy = static_cast<long long>(y2) - y1;
    const bool x_major = std::llabs(dx) >= std::llabs(dy);
    const long long a0 = x_major ? x1 : y1; // leading axis: start, step, length
    const long long b0 = x_major ? y1 : x1;
    const long long da = x_major ? dx : dy;
    const long long db = x_major ? dy : dx;
    const long long sa = da < 0 ? -1 : 1;
    const long long sb = db < 0 ? -1 : 1;
    const long long n = std::llabs(da); // number of steps; n + 1 pixels
    const long long m = std::llabs(db);
    const long long limit = (x_major ? PICTURE_W : PICTURE_H) - 1;

    // Steps k in [0, n] whose leading coordinate a0 + sa * k lies in [0, limit].
    long long k_first = sa > 0 ? -a0 : a0 - limit;
    long long k_last = sa > 0 ? limit - a0 : a0;
    k_first = std::max(k_first, 0LL);
    k_last = std::min(k_last, n);
    if (k_first > k_last) return;
    if (n == 0) {
        plot(p, x1, y1);
        return;
    }
    // offset(k) = floor((2 k m + n) / 2n); the product needs more than 64 bits for far-off lines.
    // A line that starts inside the picture, as every clicked one does, starts at k = 0.
    __extension__ typedef __int128 wide;
    const long long two_n = 2 * n, two_m = 2 * m;
    long long offset = 0;
    long long rest = n;
    if (k_first > 0) {
        const wide num = static_cast<wide>(k_first) * two_m + n;
        offset = static_cast<long long>(num / two_n);
        rest = static_cast<long long>(num % two_n);
    }
    // The leading coordinate stays inside; the other one is tested, and once it has left the
    // picture in its direction of travel it never comes back.
    const long long minor_limit = (x_major ? PICTURE_H : PICTURE_W) - 1;
    long long a = a0 + sa * k_first;
    long long b = b0 + sb * offset;
    for (long long k = k_first; k <= k_last; ++k, a += sa) {
        if (b >= 0 && b <= minor_limit) {
            if (x_major)
                p.pixels[b][a] = p.colour;
            else
                p.pixels[a][b] = p.colour;
        } else if ((sb > 0) == (b > minor_limit)) {
            break;
        }
        rest += two_m;
        if (rest >= two_n) {
            rest -= two_n;
            b += sb;
        }
    }
}

void picture_rectangle(Picture& p, int left, int top, int right, int bottom) {
    picture_line(p, left, top, right, top);
    picture_line(p, right, top, right, bottom);
    picture_line(p, right, bottom, left, bottom);
    picture_line(p, left, bottom, left, top);
}

// Midpoint circle: in the octant 0 <= u <= v the outline takes, for each u, the largest v with
// v * (v - 1) < r^2 - u^2 (the midpoint between v and v - 1 lies inside the circle). Only the u
// for which one of the eight mirrored points can fall inside the picture are walked.
void picture_circle(Picture& p, int x, int y, int radius) {
    if (radius < 0) return;
    p.drawn_on = true;
    const long long cx = x, cy = y, r = radius;
    mark(p, cx - r, cy - r, cx + r, cy + r);
    if (r == 0) {
        plot(p, cx, cy);
        return;
    }
    const unsigned long long r2 = static_cast<unsigned long long>(r) * r;
    // The octant ends where u > v, at most at u = r / sqrt(2) + 1.
    const long long u_end = static_cast<long long>(isqrt(r2 / 2)) + 1;

    // Windows of u where cx +- u lies in [0, W) or cy +- u lies in [0, H).
    struct Span {
        long long lo, hi;
    } spans[4] = {
        {-cx, PICTURE_W - 1 - cx},
        {cx - (PICTURE_W - 1), cx},
        {-cy, PICTURE_H - 1 - cy},
        {cy - (PICTURE_H - 1), cy},
    };
    for (auto& s : spans) {
        s.lo = std::max(s.lo, 0LL);
        s.hi = std::min(s.hi, u_end);
    }
    std::sort(std::begin(spans), std::end(spans),
              [](const Span& a, const Span& b) { return a.lo < b.lo; });

    long long next = 0; // first u not walked yet, so overlapping windows are walked once
    for (const auto& s : spans) {
        long long u = std::max(s.lo, next);
        if (u > s.hi) continue;
        const unsigned long long uu = static_cast<unsigned long long>(u) * u;
        if (uu >= r2) break;
        const unsigned long long rest0 = r2 - uu;
        long long v = static_cast<long long>(isqrt(rest0));
        if (static_cast<unsigned long long>(v + 1) * v < rest0) ++v;
        for (; u <= s.hi; ++u) {
            const long long rest =
                static_cast<long long>(r2 - static_cast<unsigned long long>(u) * u);
            while (v > 0 && v * (v - 1) >= rest)
                --v;
            if (u > v) return; // past the octant: every later u is too
            plot(p, cx + u, cy + v);
            plot(p, cx - u, cy + v);
            plot(p, cx + u, cy - v);
            plot(p, cx - u, cy - v);
            plot(p, cx + v, cy + u);
            plot(p, cx - v, cy + u);
            plot(p, cx + v, cy - u);
            plot(p, cx - v, cy - u);
        }
        next = s.hi + 1;
    }
}
