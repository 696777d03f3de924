// What the picture says it changed covers every pixel a drawing set, and stays inside it.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>

#include "kit/picture.h"

namespace {

// A shape, and the box its own points span (a line's ends, a rectangle's corners, a circle's
// centre plus and minus its radius), clipped to the picture: the most the box of what changed
// may be. A box beyond it would repaint pixels that no drawing touched.
struct ShapeCase {
    const char* what;
    std::function<void(Picture&)> draw;
    PictureBox extent;
};

constexpr int R = PICTURE_W - 1, B = PICTURE_H - 1;

const ShapeCase SHAPES[] = {
    {"short line",
     [](Picture& p) { picture_line(p, 100, 120, 300, 250); },
     {true, 100, 120, 300, 250}},
    {"line drawn backwards",
     [](Picture& p) { picture_line(p, 300, 250, 100, 120); },
     {true, 100, 120, 300, 250}},
    {"steep line", [](Picture& p) { picture_line(p, 10, 470, 12, 3); }, {true, 10, 3, 12, 470}},
    {"one pixel", [](Picture& p) { picture_line(p, R, B, R, B); }, {true, R, B, R, B}},
    {"line from far off",
     [](Picture& p) { picture_line(p, INT_MIN, -5, 320, 240); },
     {true, 0, 0, 320, 240}},
    {"line across from far off",
     [](Picture& p) { picture_line(p, -100000, 50, 100000, 400); },
     {true, 0, 50, R, 400}},
    {"rectangle by its lower corner",
     [](Picture& p) { picture_rectangle(p, 400, 300, 20, 30); },
     {true, 20, 30, 400, 300}},
    {"circle", [](Picture& p) { picture_circle(p, 320, 240, 50); }, {true, 270, 190, 370, 290}},
    {"circle over the corner",
     [](Picture& p) { picture_circle(p, 0, 0, 100); },
     {true, 0, 0, 100, 100}},
    {"circle of radius 0", [](Picture& p) { picture_circle(p, 5, 6, 0); }, {true, 5, 6, 5, 6}},
    {"huge circle through the picture",
     [](Picture& p) { picture_circle(p, 320, 100000, 99800); },
     {true, 0, 200, R, B}},
};

std::string text(const PictureBox& b) {
    return std::to_string(b.left) + "," + std::to_string(b.top) + " " + std::to_string(b.right) +
           "," + std::to_string(b.bottom);
}

TEST(PictureChanged, CoversEveryPixelDrawnAndNoMore) {
    for (const ShapeCase& c : SHAPES) {
        SCOPED_TRACE(c.what);
        auto p = std::make_unique<Picture>();
        ASSERT_TRUE(picture_palette(15, &p->colour));
        EXPECT_FALSE(picture_take_changed(*p).any) << "a fresh picture has nothing to show";
        c.draw(*p);
        const PictureBox box = picture_take_changed(*p);
        int outside = 0, drawn = 0;
        for (int y = 0; y < PICTURE_H; ++y)
            for (int x = 0; x < PICTURE_W; ++x)
                if (p->pixels[y][x] != 0) {
                    ++drawn;
                    if (x < box.left || x > box.right || y < box.top || y > box.bottom) ++outside;
                }
        ASSERT_GT(drawn, 0);
        ASSERT_TRUE(box.any);
        EXPECT_EQ(outside, 0) << "drawn pixels outside " << text(box);
        const PictureBox& e = c.extent;
        EXPECT_TRUE(box.left >= e.left && box.top >= e.top && box.right <= e.right &&
                    box.bottom <= e.bottom)
            << text(box) << " reaches beyond the shape's own " << text(e);
        EXPECT_FALSE(picture_take_changed(*p).any) << "taken once";
    }
}

TEST(PictureChanged, DrawingsAddUpUntilTaken) {
    auto p = std::make_unique<Picture>();
    picture_line(*p, 10, 20, 30, 40);
    picture_circle(*p, 600, 400, 10);
    EXPECT_EQ(text(picture_take_changed(*p)), "10,20 610,410");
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
