// What the picture says it changed covers every pixel a drawing set, and stays inside it.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>

#include "kit/picture.h"

namespace {

// The shapes are drawn straight into a Picture with no window involved; the text names the shape
// when a check fails.
struct ShapeCase {
    const char* what;
    std::function<void(Picture&)> draw;
};

// The list aims at the places where a box can go wrong: ends given in reverse order, a span from
// INT_MIN that does not fit in an int, and shapes whose own extent passes the edges. The circle at
// the corner would reach -100 unclipped; the huge one has its top at y = 200 and crosses as a
// nearly flat arc.
const ShapeCase SHAPES[] = {
    {"short line", [](Picture& p) { picture_line(p, 100, 120, 300, 250); }},
    {"line drawn backwards", [](Picture& p) { picture_line(p, 300, 250, 100, 120); }},
    {"steep line", [](Picture& p) { picture_line(p, 10, 470, 12, 3); }},
    {"one pixel", [](Picture& p) { picture_line(p, 639, 479, 639, 479); }},
    {"line from far off", [](Picture& p) { picture_line(p, INT_MIN, -5, 320, 240); }},
    {"line across from far off", [](Picture& p) { picture_line(p, -100000, 50, 100000, 400); }},
    {"rectangle by its lower corner", [](Picture& p) { picture_rectangle(p, 400, 300, 20, 30); }},
    {"circle", [](Picture& p) { picture_circle(p, 320, 240, 50); }},
    {"circle over the corner", [](Picture& p) { picture_circle(p, 0, 0, 100); }},
    {"circle of radius 0", [](Picture& p) { picture_circle(p, 5, 6, 0); }},
    {"huge circle through the picture", [](Picture& p) { picture_circle(p, 320, 100000, 99800); }},
};

TEST(PictureChanged, CoversEveryPixelDrawnAndNoMore) {
    for (const ShapeCase& c : SHAPES) {
        auto p = std::make_unique<Picture>();
        // Drawn pixels are recognised below by not being 0, so the colour must not be black.
        ASSERT_TRUE(picture_palette(15, &p->colour));
        EXPECT_FALSE(picture_take_changed(*p).any) << "a fresh picture has nothing to show";
        c.draw(*p);
        const PictureBox box = picture_take_changed(*p);
        int outside = 0, drawn = 0;
        for (int y = 0; y < PICTURE_H; ++y)
            for (int x = 0; x < PICTURE_W; ++x)
                if (p->pixels[y][x] != 0) {
                    ++drawn;
                    // All four sides belong to the box: a pixel at x equal to right is covered.
                    if (x < box.left || x > box.right || y < box.top || y > box.bottom) ++outside;
                }
        // With nothing drawn, the count of pixels outside would be 0 for any box at all.
        ASSERT_GT(drawn, 0) << c.what;
        EXPECT_TRUE(box.any) << c.what;
        EXPECT_EQ(outside, 0) << c.what;
        EXPECT_TRUE(box.left >= 0 && box.top >= 0 && box.right < PICTURE_W &&
                    box.bottom < PICTURE_H && box.left <= box.right && box.top <= box.bottom)
            << c.what << ": " << box.left << "," << box.top << " " << box.right << ","
            << box.bottom;
        // Taking the box also resets it, so the same change is not reported twice.
        EXPECT_FALSE(picture_take_changed(*p).any) << c.what << ": taken once";
    }
}

TEST(PictureChanged, DrawingsAddUpUntilTaken) {
    auto p = std::make_unique<Picture>();
    picture_line(*p, 10, 20, 30, 40);
    picture_circle(*p, 600, 400, 10);
    const PictureBox box = picture_take_changed(*p);
    // The box is the union of both shapes: the line gives the corner (10, 20), and the circle
    // reaches 600 + 10 and 400 + 10. Joined into one string, all four sides appear when the check
    // fails.
    EXPECT_EQ(std::to_string(box.left) + "," + std::to_string(box.top) + " " +
                  std::to_string(box.right) + "," + std::to_string(box.bottom),
              "10,20 610,410");
}

TEST(PictureChanged, ShapesWhollyOutsideChangeNothing) {
    auto p = std::make_unique<Picture>();
    // Its rows, -50 to 400, do overlap the picture, but its columns end at -10, so overlap on one
    // axis must not count as a change.
    picture_line(*p, -50, -50, -10, 400);
    picture_circle(*p, 2000, 2000, 10);
    // The centre is inside, but a negative radius draws nothing.
    picture_circle(*p, 10, 10, -1);
    EXPECT_FALSE(picture_take_changed(*p).any);
}

TEST(PictureChanged, ClearingChangesTheWholePicture) {
    auto p = std::make_unique<Picture>();
    // No shape is drawn, so the full box can come only from the clearing itself.
    picture_clear(*p, 0x123456);
    const PictureBox box = picture_take_changed(*p);
    EXPECT_TRUE(box.any && box.left == 0 && box.top == 0 && box.right == PICTURE_W - 1 &&
                box.bottom == PICTURE_H - 1);
}

} // namespace
