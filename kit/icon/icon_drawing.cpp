// The icon's shapes as distances from a pixel's centre, each edge's coverage from its distance:
// smooth at every size without sampling a pixel more than once.
#include "kit/icon/icon_drawing.h"

#include <algorithm>
#include <cmath>

namespace {

struct Point {
    double x, y;
};

constexpr std::uint32_t BACKGROUND = 0x202833; // a dark slate
constexpr std::uint32_t INK = 0xFFFFFF;

// How much of a pixel lies inside an edge at distance d (negative inside).
double coverage(double d) {
    return std::clamp(0.5 - d, 0.0, 1.0);
}

// Distance to a rounded square filling [0, s] each way, corner radius r.
double rounded_square(Point p, double s, double r) {
    const double qx = std::abs(p.x - s / 2) - (s / 2 - r), qy = std::abs(p.y - s / 2) - (s / 2 - r);
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - r;
}

// Distances to the middle of a stroke; the stroke's own distance is that less half its width.
double to_segment(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double t =
        std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double to_box_edge(Point p, Point low, Point high) {
    const double cx = (low.x + high.x) / 2, cy = (low.y + high.y) / 2;
    const double qx = std::abs(p.x - cx) - (high.x - low.x) / 2;
    const double qy = std::abs(p.y - cy) - (high.y - low.y) / 2;
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return std::abs(outside + std::min(std::max(qx, qy), 0.0));
}

double to_circle_edge(Point p, Point c, double r) {
    return std::abs(std::hypot(p.x - c.x, p.y - c.y) - r);
}

std::uint8_t channel(std::uint32_t rgb, int shift) {
    return static_cast<std::uint8_t>(rgb >> shift);
}

std::uint32_t mix(std::uint32_t under, std::uint32_t over, double a) {
    std::uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const double v = channel(under, shift) + (channel(over, shift) - channel(under, shift)) * a;
        out |= static_cast<std::uint32_t>(std::lround(v)) << shift;
    }
    return out;
}

} // namespace

std::vector<std::uint32_t> icon_pixels(int size) {
    std::vector<std::uint32_t> pixels;
    if (size < 1 || size > 1024) return pixels;
    pixels.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    const double s = size;
    // A stroke at least a pixel and a third wide, so the smallest icon's shapes still show.
    const double half = std::max(1.35, s / 13) / 2;
    // The rectangle and the circle side by side at the top, the line rising below them.
    const Point box_low{0.16 * s, 0.18 * s}, box_high{0.44 * s, 0.46 * s};
    const Point centre{0.70 * s, 0.32 * s};
    const double radius = 0.14 * s;
    const Point line_from{0.17 * s, 0.81 * s}, line_to{0.83 * s, 0.61 * s};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const Point p{x + 0.5, y + 0.5};
            const double shape =
                std::min({to_segment(p, line_from, line_to), to_box_edge(p, box_low, box_high),
                          to_circle_edge(p, centre, radius)});
            const double alpha = coverage(rounded_square(p, s, 0.2 * s));
            const std::uint32_t rgb = mix(BACKGROUND, INK, coverage(shape - half));
            pixels.push_back(static_cast<std::uint32_t>(std::lround(alpha * 255)) << 24 | rgb);
        }
    return pixels;
}
