// The picture kept as a PNG file: exact pixels in 8-bit RGB, the first free name of the
// series, nothing replaced, nothing partial under a name, and a reason when it cannot be.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "kit/backend.h"
#include "kit/graphics.h"
#include "kit/headless/headless.h"
#include "kit/picture_png.h"
#include "kit_fixture.h"
#include "tests/support/process.h"
#include "tests/support/shot.h"
#include "tests/support/test_support.h"

namespace {

std::set<std::string> name_set(const std::string& dir) {
    const std::vector<std::string> names = names_in(dir);
    return {names.begin(), names.end()};
}

// Big-endian 32-bit value at offset `at` of a byte string.
unsigned be32(const std::string& bytes, std::size_t at) {
    unsigned v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

class PicturePng : public KitTest {
  protected:
    TempDir dir;
};

TEST_F(PicturePng, HoldsThePicturesExactPixelsAs640By480Rgb) {
    setcolor(15);
    line(0, 0, 639, 479);
    setcolor(12);
    rectangle(10, 20, 300, 200);
    setcolor(200);
    circle(500, 120, 50);
    setcolor(1);
    line(639, 0, 0, 479);

    std::string name, why;
    ASSERT_TRUE(picture_save_png(kit_picture(), dir.path, &name, &why)) << why;
    EXPECT_EQ(name, "desenho.png");
    EXPECT_EQ(name_set(dir.path), std::set<std::string>{"desenho.png"});

    // The header itself: 8 bits per channel, colour type 2 (RGB, no alpha, no palette).
    const std::string bytes = read_file(dir.file("desenho.png"));
    ASSERT_GE(bytes.size(), 33u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    EXPECT_EQ(be32(bytes, 16), 640u);
    EXPECT_EQ(be32(bytes, 20), 480u);
    EXPECT_EQ(bytes[24], 8) << "bit depth";
    EXPECT_EQ(bytes[25], 2) << "colour type";

    Shot png;
    ASSERT_TRUE(load_png(dir.file("desenho.png"), &png, &why)) << why;
    ASSERT_EQ(png.width, 640);
    ASSERT_EQ(png.height, 480);
    int differing = 0, lit = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            differing += png.at(x, y) != headless_pixel(x, y);
            lit += png.at(x, y) != 0;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(lit, 2000) << "the shapes are in the image";
    EXPECT_EQ(png.at(0, 0), 0xFFFFFFu) << "colour 15";
    EXPECT_EQ(png.at(639, 0), 0x000080u) << "colour 1";
    EXPECT_EQ(png.at(550, 120), 0xC80000u) << "colour 200 is (200, 0, 0)";
}

TEST_F(PicturePng, AnUndrawnPictureIsAllBlack) {
    std::string name, why;
    ASSERT_TRUE(picture_save_png(kit_picture(), dir.path, &name, &why)) << why;
    Shot png;
    ASSERT_TRUE(load_png(dir.file(name), &png, &why)) << why;
    EXPECT_EQ(png.width, 640);
    EXPECT_EQ(png.height, 480);
    EXPECT_EQ(std::count(png.pixels.begin(), png.pixels.end(), 0u), 640 * 480);
}

// Names already taken, whatever they are, are skipped and left exactly as they were.
TEST_F(PicturePng, TakesTheFirstFreeNameAndReplacesNothing) {
    struct Case {
        std::vector<std::string> taken;
        std::string expected;
    } cases[] = {
        {{}, "desenho.png"},
        {{"desenho.png"}, "desenho-2.png"},
        {{"desenho.png", "desenho-2.png", "desenho-4.png"}, "desenho-3.png"},
        {{"desenho-2.png", "desenho.txt", "desenho.png.tmp"}, "desenho.png"},
        {{"desenho.png", "@desenho-2.png"}, "desenho-3.png"}, // @: a dangling symbolic link
        {{"desenho.png", "/desenho-2.png"}, "desenho-3.png"}, // /: a directory
    };
    for (const Case& c : cases) {
        TempDir d;
        std::set<std::string> before;
        for (const std::string& t : c.taken) {
            const std::string plain = t[0] == '@' || t[0] == '/' ? t.substr(1) : t;
            if (t[0] == '@') {
                ASSERT_EQ(symlink("nowhere.png", d.file(plain).c_str()), 0);
            } else if (t[0] == '/') {
                std::filesystem::create_directory(d.file(plain));
            } else {
                write_file(d.file(plain), "kept: " + plain);
            }
            before.insert(plain);
        }
        std::string name, why;
        ASSERT_TRUE(picture_save_png(kit_picture(), d.path, &name, &why)) << why;
        EXPECT_EQ(name, c.expected);
        std::set<std::string> after = before;
        after.insert(c.expected);
        EXPECT_EQ(name_set(d.path), after) << "taken: " << c.taken.size() << " names";
        for (const std::string& t : c.taken) {
            if (t[0] != '@' && t[0] != '/') {
                EXPECT_EQ(read_file(d.file(t)), "kept: " + t);
            }
        }
        EXPECT_FALSE(file_exists(d.file("nowhere.png"))) << "a dangling link was followed";
    }
}

TEST_F(PicturePng, ADirectoryThatCannotTakeAFileGivesTheReason) {
    write_file(dir.file("plain"), "");
    struct Case {
        std::string dir, reason;
    } cases[] = {
        {dir.file("gone"),
         "cannot create a file in " + dir.file("gone") + ": No such file or directory"},
        {dir.file("plain"), "cannot create a file in " + dir.file("plain") + ": Not a directory"},
    };
    for (const Case& c : cases) {
        std::string name = "untouched", why;
        EXPECT_FALSE(picture_save_png(kit_picture(), c.dir, &name, &why));
        EXPECT_EQ(why, c.reason);
        EXPECT_EQ(name, "untouched");
    }
    EXPECT_EQ(name_set(dir.path), std::set<std::string>{"plain"});
}

// A write that fails (here: past the file size limit, as on a full disk) names no file. The
// save runs in a child process, which alone has the limit; it prints what it was told. A black
// picture fails when the file is synced, a busy one while it is encoded.
TEST_F(PicturePng, AFailedWriteLeavesNoFileAndGivesTheReason) {
    struct Case {
        bool busy;
        const char* what;
    } cases[] = {{false, "black picture"}, {true, "busy picture"}};
    for (const Case& c : cases) {
        TempDir d;
        headless_reset();
        ASSERT_EQ(initwindow(640, 480), 0);
        if (c.busy)
            for (int i = 0; i < 400; ++i) {
                setcolor(i % 256);
                circle(320, 240, i);
                line(0, i, 639, 479 - i);
            }
        Child saver(
            [&] {
                std::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead
                const rlimit limit{100, 100};
                setrlimit(RLIMIT_FSIZE, &limit);
                std::string name, why;
                const bool saved = picture_save_png(kit_picture(), d.path, &name, &why);
                std::fputs(saved ? ("saved " + name).c_str() : why.c_str(), stdout);
                return 0;
            },
            d.path);
        ASSERT_EQ(saver.wait_exit(10000), 0) << c.what;
        const std::string report = saver.out();
        EXPECT_EQ(report, "cannot write the file: File too large") << c.what;
        EXPECT_EQ(name_set(d.path), std::set<std::string>{}) << c.what;
    }
}

} // namespace
