// What keys do: the backend reports them, the kit decides. Only Control with S, and nothing
// else held, saves; saves run one after another in the order asked, each under a new name.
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

TEST(Keys, OnlyControlWithSAloneSaves) {
    const Press presses[] = {
        {'s', KEY_CTRL, KeyAction::save_picture},
        {'s', 0, KeyAction::none},
        {'s', KEY_SHIFT, KeyAction::none},
        {'s', KEY_CTRL | KEY_SHIFT, KeyAction::none},
        {'s', KEY_CTRL | KEY_ALT, KeyAction::none},
        {'s', KEY_CTRL | KEY_SUPER, KeyAction::none},
        {'a', KEY_CTRL, KeyAction::none},
        {'2', KEY_CTRL, KeyAction::none},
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

} // namespace
