// Raster rules: the pixels of lines, rectangles and circles, clipping at every edge, the palette.
#include "kit_fixture.h"

#include <cmath>

#include "tests/support/console_texts.h"

namespace {

using PictureTest = KitTest;

TEST_F(PictureTest, OpensBlack) {
    EXPECT_TRUE(drawn().empty());
}

TEST_F(PictureTest, LinesHaveBothEndPointsAndNearestPixelsBetween) {
    struct Case {
        int x1, y1, x2, y2;
        // Points is a set, so the order in which a case lists its pixels does not matter. A pixel
        // exactly halfway goes to the larger y: the last case passes 5.5 at x = 19 and lights row
        // 6.
        Points expected;
    } cases[] = {
        {5, 5, 5, 5, {{5, 5}}},
        {2, 3, 6, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}},
        {7, 9, 7, 6, {{7, 6}, {7, 7}, {7, 8}, {7, 9}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {0, 0, 6, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}},
        {6, 2, 0, 0, {{6, 2}, {5, 2}, {4, 1}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        {10, 10, 12, 16, {{10, 10}, {10, 11}, {11, 12}, {11, 13}, {11, 14}, {12, 15}, {12, 16}}},
        {20, 5, 16, 7, {{20, 5}, {19, 6}, {18, 6}, {17, 7}, {16, 7}}},
    };
    for (const Case& c : cases) {
        headless_reset();
        ASSERT_EQ(initwindow(640, 480), 0);
        line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(drawn(), c.expected) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    }
}

TEST_F(PictureTest, LineIsEightConnectedWithOnePixelPerStep) {
    line(3, 400, 611, 17);
    const Points p = drawn();
    // The columns run from 3 to 611, which makes 609 pixels. The loop below then shows that none
    // of the 384 rows is skipped, so the line has no gaps.
    EXPECT_EQ(p.size(), 609u); // one pixel per step of the longer axis
    for (int y = 17; y <= 400; ++y) {
        int in_row = 0;
        for (auto [x, py] : p)
            in_row += py == y;
        EXPECT_GE(in_row, 1) << "row " << y;
    }
}

// A shape moved partly off the picture shows exactly the part of it that stays on.
TEST_F(PictureTest, ClippingAtEveryEdgeKeepsTheVisiblePixels) {
    struct Move {
        int dx, dy;
    } moves[] = {{-450, 0}, {430, 0}, {0, -330}, {0, 310}, {-460, -340}, {440, 320}};
    // The unary plus turns each lambda into a plain function pointer. Without it the four would
    // have different types and could not share one list.
    auto shapes = {
        +[](int dx, int dy) { line(100 + dx, 120 + dy, 530 + dx, 361 + dy); },
        +[](int dx, int dy) { line(500 + dx, 100 + dy, 140 + dx, 390 + dy); },
        +[](int dx, int dy) { rectangle(150 + dx, 130 + dy, 490 + dx, 350 + dy); },
        +[](int dx, int dy) { circle(320 + dx, 240 + dy, 200); },
    };
    for (auto shape : shapes) {
        headless_reset();
        ASSERT_EQ(initwindow(640, 480), 0);
        // Unmoved, each shape lies wholly inside the picture, so this drawing is the complete
        // reference for the moves below.
        shape(0, 0);
        const Points whole = drawn();
        ASSERT_FALSE(whole.empty());
        int shown = 0;
        for (Move m : moves) {
            headless_reset();
            ASSERT_EQ(initwindow(640, 480), 0);
            shape(m.dx, m.dy);
            const Points part = drawn();
            shown += !part.empty();
            // Clipping must not shift the rounding: a line restarted from the point where it was
            // cut could pick other pixels than the whole line does.
            EXPECT_EQ(part, shifted(whole, m.dx, m.dy)) << "moved by " << m.dx << "," << m.dy;
        }
        // Guards against a run in which both sides are empty and the comparisons prove nothing.
        EXPECT_GE(shown, 4) << "most moves leave part of the shape on the picture";
    }
}

TEST_F(PictureTest, FarOffLinesCostNoMoreAndStayExact) {
    // Through (0, 0) with slope 1/2 from end points two thousand million pixels away.
    line(-2000000000, -1000000000, 2000000000, 1000000000);
    // Both spans of this line overflow a 32-bit int. Odd columns fall exactly between two rows and
    // take the larger: x = 1 gives 0.5 and lights row 1, while x = 2 also gives row 1.
    Points expected;
    for (int x = 0; x < 640; ++x)
        expected.insert({x, (x + 1) / 2});
    EXPECT_EQ(drawn(), expected);

    headless_reset();
    ASSERT_EQ(initwindow(640, 480), 0);
    // This line follows y = -x - 1, so it passes one pixel diagonally off the corner (0, 0): at x
    // = 0 it is at y = -1. The smallest int is written as a subtraction because 2147483648 is no
    // int literal.
    line(-2147483647 - 1, 2147483647, 2147483647, -2147483647 - 1); // misses the picture
    line(-2147483647 - 1, 200, 2147483647, 200);
    rectangle(-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647); // edges all outside
    Points row;
    for (int x = 0; x < 640; ++x)
        row.insert({x, 200});
    EXPECT_EQ(drawn(), row);
}

TEST_F(PictureTest, RectangleIsTheOutlineThroughTwoCornersInEitherOrder) {
    Points expected;
    for (int x = 10; x <= 20; ++x)
        expected.insert({x, 30}), expected.insert({x, 35});
    for (int y = 30; y <= 35; ++y)
        expected.insert({10, y}), expected.insert({20, y});
    struct Corners {
        int x1, y1, x2, y2;
    } orders[] = {{10, 30, 20, 35}, {20, 35, 10, 30}, {20, 30, 10, 35}, {10, 35, 20, 30}};
    // All four ways to name two opposite corners must give the same 30 pixels.
    for (Corners c : orders) {
        headless_reset();
        ASSERT_EQ(initwindow(640, 480), 0);
        rectangle(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(drawn(), expected) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

TEST_F(PictureTest, DegenerateRectanglesAreALineOrAPoint) {
    rectangle(50, 60, 50, 60);
    EXPECT_EQ(drawn(), (Points{{50, 60}}));
    rectangle(70, 5, 70, 8);
    // The picture is not reset in between, so the first point is still there.
    EXPECT_EQ(drawn(), (Points{{50, 60}, {70, 5}, {70, 6}, {70, 7}, {70, 8}}));
}

// At radius 2 the column one off the centre has its edge at the root of 3, about 1.73, which
// rounds to 2; hence (101, 98) is lit. Radius 0 is a single point and a negative radius draws
// nothing.
TEST_F(PictureTest, SmallCircles) {
    struct Case {
        int radius;
        Points expected; // around (100, 100)
    } cases[] = {
        {0, {{100, 100}}},
        {1, {{100, 99}, {100, 101}, {99, 100}, {101, 100}}},
        {2,
         {{100, 98},
          {100, 102},
          {98, 100},
          {102, 100},
          {99, 98},
          {101, 98},
          {99, 102},
          {101, 102},
          {98, 99},
          {98, 101},
          {102, 99},
          {102, 101}}},
        {-1, {}},
    };
    for (const Case& c : cases) {
        headless_reset();
        ASSERT_EQ(initwindow(640, 480), 0);
        circle(100, 100, c.radius);
        EXPECT_EQ(drawn(), c.expected) << "radius " << c.radius;
    }
}

TEST_F(PictureTest, CircleOutlineIsSymmetricAndOnTheRadius) {
    const int r = 57;
    circle(300, 200, r);
    const Points p = drawn();
    ASSERT_FALSE(p.empty());
    for (auto [x, y] : p) {
        const int u = x - 300, v = y - 200;
        const double d = std::sqrt(double(u * u + v * v));
        // Rounding to the nearest pixel along one axis is off by at most half a pixel; 0.75 leaves
        // a little room above that.
        EXPECT_LT(std::fabs(d - r), 0.75) << u << "," << v;
        // Four mirrors are enough for all eight: each image must be in the set, and is then
        // mirrored in its own turn of the loop.
        for (auto [mu, mv] : {std::pair{-u, v}, {u, -v}, {v, u}, {-v, -u}})
            EXPECT_TRUE(p.count({300 + mu, 200 + mv})) << "mirror of " << u << "," << v;
    }
    EXPECT_TRUE(p.count({300, 200 - r}) && p.count({300 + r, 200}));
    EXPECT_FALSE(p.count({300, 200})) << "nothing is filled";
}

TEST_F(PictureTest, HugeCircleShowsAsItsVisibleArc) {
    // The top of a circle a thousand million pixels across runs flat through row 240.
    circle(320, 240 + 1000000000, 1000000000);
    Points row;
    for (int x = 0; x < 640; ++x)
        row.insert({x, 240});
    EXPECT_EQ(drawn(), row);
    headless_reset();
    ASSERT_EQ(initwindow(640, 480), 0);
    // The centre plus this radius no longer fits in an int, so the extent has to be worked out in
    // a wider type.
    circle(320, 240, 2147483647); // around the whole picture
    EXPECT_TRUE(drawn().empty());
}

TEST_F(PictureTest, PaletteGivesTheSixteenStandardColoursAndShadesOfRed) {
    for (int n = 0; n < 16; ++n) {
        setcolor(n);
        line(n, 0, n, 0);
        EXPECT_EQ(headless_pixel(n, 0), STANDARD_COLOURS[n]) << "colour " << n;
    }
    // From 16 up the number itself is the red byte of 0xRRGGBB: 100 gives 0x640000.
    for (int n : {16, 100, 255}) {
        setcolor(n);
        line(n, 1, n, 1);
        EXPECT_EQ(headless_pixel(n, 1), std::uint32_t(n) << 16) << "colour " << n;
    }
}

TEST_F(PictureTest, DrawsInWhiteUntilTheColourChanges) {
    line(0, 0, 0, 0);
    EXPECT_EQ(headless_pixel(0, 0), rgb_of(WHITE));
    // Red rather than white, so that a rejected number that reset the colour to its opening value
    // would be noticed. The numbers -1 and 256 lie just outside the valid 0 to 255.
    setcolor(RED);
    for (int n : {-1, 256, 100000}) // no such colour: the current one stays
        setcolor(n);
    line(1, 0, 1, 0);
    EXPECT_EQ(headless_pixel(1, 0), rgb_of(RED));
}

} // namespace
