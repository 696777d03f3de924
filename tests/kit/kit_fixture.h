// A freshly opened headless window for each test, and the picture read back as a set of points.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>

#include "kit/graphics.h"
#include "kit/headless/headless.h"

using Points = std::set<std::pair<int, int>>;

class KitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        headless_reset();
        ASSERT_EQ(initwindow(640, 480), 0);
    }
    void TearDown() override { headless_reset(); }
};

// Every pixel of the picture that is not black.
inline Points drawn() {
    Points p;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (headless_pixel(x, y) != 0) p.insert({x, y});
    return p;
}

// The points moved by (dx, dy), keeping those that land in the picture.
inline Points shifted(const Points& p, int dx, int dy) {
    Points out;
    for (auto [x, y] : p)
        if (x + dx >= 0 && x + dx < 640 && y + dy >= 0 && y + dy < 480)
            out.insert({x + dx, y + dy});
    return out;
}
