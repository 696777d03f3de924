// The page's layout, without CUPS: the picture a third, two thirds or the whole of the printable
// width wide, its aspect kept, at the top centre of the printable area, on the papers printers
// name (their sizes and margins as CUPS gives them, in hundredths of a millimetre).
#include <gtest/gtest.h>

#include "kit/print/page_layout.h"

namespace {

struct Paper {
    const char* name;
    int width, length, left, right, top, bottom; // hundredths of a millimetre
};

constexpr double PT = 72.0 / 2540; // points in a hundredth of a millimetre

TEST(PageLayout, TheWidthAskedOfThePrintableWidthAtTheTopCentre) {
    const Paper papers[] = {
        {"A4, quarter-inch margins", 21000, 29700, 635, 635, 635, 635},
        {"US Letter, uneven margins", 21590, 27940, 318, 635, 1270, 423},
        {"A5, borderless", 14800, 21000, 0, 0, 0, 0},
        {"4 x 6 in photo", 10160, 15240, 300, 300, 500, 500},
        {"A3", 29700, 42000, 500, 500, 500, 500},
    };
    for (const Paper& p : papers)
        for (int thirds = 1; thirds <= 3; ++thirds) {
            SCOPED_TRACE(std::string(p.name) + ", thirds " + std::to_string(thirds));
            const PageMedia m =
                media_from_hundredths_mm(p.width, p.length, p.left, p.right, p.top, p.bottom);
            EXPECT_NEAR(m.width, p.width * PT, 1e-9);
            EXPECT_NEAR(m.length, p.length * PT, 1e-9);
            PicturePlace at;
            ASSERT_TRUE(place_picture(m, thirds, 640, 480, &at));
            const double printable = (p.width - p.left - p.right) * PT;
            EXPECT_NEAR(at.width, printable * thirds / 3, 1e-9) << "width";
            EXPECT_NEAR(at.height, at.width * 3 / 4, 1e-9) << "aspect";
            EXPECT_NEAR(at.y, p.top * PT, 1e-9) << "top of the printable area";
            // Centred: as much printable width on either side.
            EXPECT_NEAR(at.x - p.left * PT, (p.width - p.right) * PT - (at.x + at.width), 1e-9);
            EXPECT_LE(at.y + at.height, (p.length - p.bottom) * PT + 1e-9) << "off the page";
        }
}

// Landscape paper is too short for a whole-width picture: it gets the printable height, and
// stays centred across; narrower widths that fit are as asked.
TEST(PageLayout, APictureTallerThanThePrintableAreaIsAsTallAsItCentred) {
    const PageMedia m = media_from_hundredths_mm(29700, 21000, 500, 500, 500, 500);
    const double printable_w = 28700 * PT, printable_h = 20000 * PT;
    PicturePlace at;
    ASSERT_TRUE(place_picture(m, 3, 640, 480, &at));
    EXPECT_NEAR(at.height, printable_h, 1e-9);
    EXPECT_NEAR(at.width, printable_h * 4 / 3, 1e-9);
    EXPECT_NEAR(at.x, 500 * PT + (printable_w - at.width) / 2, 1e-9);
    EXPECT_NEAR(at.y, 500 * PT, 1e-9);
    ASSERT_TRUE(place_picture(m, 2, 640, 480, &at));
    EXPECT_NEAR(at.width, printable_w * 2 / 3, 1e-9) << "two thirds fit as asked";
}

TEST(PageLayout, NoPrintableAreaOrNoSuchWidthPlacesNothing) {
    PicturePlace at{1, 2, 3, 4};
    const PageMedia margins_only = media_from_hundredths_mm(10000, 10000, 5000, 5000, 0, 0);
    const PageMedia no_height = media_from_hundredths_mm(10000, 10000, 0, 0, 6000, 4000);
    const PageMedia a4 = media_from_hundredths_mm(21000, 29700, 635, 635, 635, 635);
    EXPECT_FALSE(place_picture(margins_only, 3, 640, 480, &at));
    EXPECT_FALSE(place_picture(no_height, 3, 640, 480, &at));
    EXPECT_FALSE(place_picture(PageMedia{}, 1, 640, 480, &at));
    EXPECT_FALSE(place_picture(a4, 0, 640, 480, &at));
    EXPECT_FALSE(place_picture(a4, 4, 640, 480, &at));
    EXPECT_FALSE(place_picture(a4, 1, 0, 480, &at));
    EXPECT_EQ(at.x, 1);
    EXPECT_EQ(at.height, 4) << "the place was written though nothing was placed";
}

} // namespace
