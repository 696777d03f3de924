// What keys do: the backend reports them, the kit decides. Control, and nothing else held, with
// S saves and with 1, 2 or P prints; saves run one after another in the order asked, each under
// a new name; a print whose module cannot be loaded says so.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "kit/graphics.h"
#include "kit/headless/headless.h"
#include "kit/keys.h"
#include "tests/support/test_support.h"

namespace {

struct Press {
    int key;
    unsigned modifiers;
    KeyAction action;
};

TEST(Keys, OnlyControlAloneWithSOneTwoOrPDoesAnything) {
    const Press presses[] = {
        {'s', KEY_CTRL, KeyAction::save_picture},
        {'1', KEY_CTRL, KeyAction::print_small},
        {'2', KEY_CTRL, KeyAction::print_medium},
        {'p', KEY_CTRL, KeyAction::print_large},
        {'1', 0, KeyAction::none},
        {'p', 0, KeyAction::none},
        {'2', KEY_CTRL | KEY_SHIFT, KeyAction::none},
        {'p', KEY_CTRL | KEY_SHIFT, KeyAction::none},
        {'1', KEY_CTRL | KEY_ALT, KeyAction::none},
        {'p', KEY_CTRL | KEY_SUPER, KeyAction::none},
        {'3', KEY_CTRL, KeyAction::none},
        {'0', KEY_CTRL, KeyAction::none},
        {'o', KEY_CTRL, KeyAction::none},
        {'s', 0, KeyAction::none},
        {'s', KEY_SHIFT, KeyAction::none},
        {'s', KEY_CTRL | KEY_SHIFT, KeyAction::none},
        {'s', KEY_CTRL | KEY_ALT, KeyAction::none},
        {'s', KEY_CTRL | KEY_SUPER, KeyAction::none},
        {'a', KEY_CTRL, KeyAction::none},
        {0, KEY_CTRL, KeyAction::none},
    };
    for (const Press& p : presses)
        EXPECT_EQ(key_action(p.key, p.modifiers), p.action) << p.key << " with " << p.modifiers;
}

TEST(Keys, SavesRunInTheOrderAskedEachUnderANewName) {
    TempDir dir;
    // The saves run on the kit's own thread: the child stays until the test has read them.
    Child child(
        [] {
            headless_reset();
            if (initwindow(640, 480) != 0) return 2;
            line(0, 0, 639, 479);
            headless_key('s', KEY_CTRL);
            headless_key('s', KEY_CTRL);
            char c = 0;
            return read(STDIN_FILENO, &c, 1) == 0 ? 0 : 3;
        },
        dir.path);
    const std::string both = "Picture saved as desenho.png\nPicture saved as desenho-2.png\n";
    EXPECT_TRUE(child.wait_error(both, 5000)) << child.err();
    child.close_input();
    EXPECT_EQ(child.wait_exit(5000), 0);
    EXPECT_EQ(child.err(), both);
    EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"desenho-2.png", "desenho.png"}));
    EXPECT_EQ(read_file(dir.file("desenho.png")), read_file(dir.file("desenho-2.png")));
}

// The test program has no printing module beside it: each print says that it cannot be loaded,
// and why, once a print; the program goes on.
TEST(Keys, APrintWithoutItsModuleSaysWhy) {
    TempDir dir;
    Child child(
        [] {
            headless_reset();
            if (initwindow(640, 480) != 0) return 2;
            headless_key('p', KEY_CTRL);
            headless_key('1', KEY_CTRL);
            char c = 0;
            return read(STDIN_FILENO, &c, 1) == 0 ? 0 : 3;
        },
        dir.path);
    ASSERT_TRUE(child.wait_error("\n", 5000)) << child.err();
    const std::size_t first_end = child.err().find('\n') + 1;
    ASSERT_TRUE(child.wait_error("\n", 5000, first_end)) << child.err();
    child.close_input();
    EXPECT_EQ(child.wait_exit(5000), 0);
    const std::string err = child.err();
    const std::string first = err.substr(0, first_end);
    EXPECT_EQ(first.rfind("Picture not printed: the printing module could not be loaded: ", 0), 0u)
        << err;
    EXPECT_NE(first.find("velmora-print.so"), std::string::npos) << err;
    EXPECT_EQ(err, first + first) << "not one line a print, each the same";
}

} // namespace
