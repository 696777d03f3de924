// The window tests' harness against a bare SDL2 window whose picture and input echo are known,
// so that a fault of the harness is never mistaken for a fault of the kit.
#include <gtest/gtest.h>

#include "tests/support/console_texts.h"
#include "tests/support/test_support.h"
#include "tests/support/xserver.h"

TEST(Harness, SeesPlacePixelsAndClicksOfABareWindow) {
    XServer x;
    TempDir dir;
    std::vector<std::string> env = bare_env();
    env.push_back(x.env());
    Child bare(BARE_WINDOW_BIN, dir.path, env, {"--serve"});
    ASSERT_TRUE(bare.wait_output("shown\n", 10000)) << bare.err();
    Window w = x.find_window(WINDOW_TITLE, 5000);
    ASSERT_NE(w, 0u);
    EXPECT_EQ(x.title(w), WINDOW_TITLE);
    EXPECT_EQ(x.client_area(w), (Rect{0, 0, 640, 480}));
    int fw = 0, fh = 0;
    EXPECT_TRUE(x.fixed_size(w, &fw, &fh));
    EXPECT_EQ(fw, 640);
    EXPECT_EQ(fh, 480);

    // The pattern: red (10, 20), a green run (50..59, 100), blue at the far corner, on the
    // white root just outside the window.
    Shot s = x.grab({0, 0, 641, 481});
    EXPECT_EQ(s.at(10, 20), 0xFF0000u);
    EXPECT_EQ(s.at(9, 20), 0x000000u);
    EXPECT_EQ(s.at(50, 100), 0x00FF00u);
    EXPECT_EQ(s.at(59, 100), 0x00FF00u);
    EXPECT_EQ(s.at(60, 100), 0x000000u);
    EXPECT_EQ(s.at(639, 479), 0x0000FFu);
    EXPECT_EQ(s.at(640, 479), 0xFFFFFFu);
    EXPECT_EQ(x.pixel(10, 20), 0xFF0000u);

    // Covering the window shows the cover; a cover of the test's own is a plain window.
    Window c = x.cover({0, 0, 40, 40}, 0x123456);
    EXPECT_EQ(x.pixel(10, 20), 0x123456u);
    x.destroy(c);

    std::size_t from = bare.out().size();
    x.click(123, 45);
    x.click(639, 0, 3);
    x.click(0, 479, 2);
    EXPECT_TRUE(bare.wait_output("press 2 0 479\n", 5000, from));
    EXPECT_EQ(bare.out().substr(from), "press 1 123 45\npress 3 639 0\npress 2 0 479\n");

    x.focus(w);
    x.key("f");
    EXPECT_TRUE(bare.wait_output("key F\n", 5000)) << bare.out();

    x.unmap(w);
    EXPECT_TRUE(x.wait_viewable(w, false, 2000));
    EXPECT_EQ(x.pixel(10, 20), 0xFFFFFFu) << "the root shows where the window was";
    x.map(w);
    EXPECT_TRUE(x.wait_viewable(w, true, 2000));

    x.close_request(w);
    EXPECT_EQ(bare.wait_exit(5000), 0) << bare.err();
}
