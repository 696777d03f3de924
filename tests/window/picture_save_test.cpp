// Ctrl+S in the real window: the picture as a PNG file in the working directory, pixel for
// pixel what the window shows, under the first free name; the console dialogue goes on as if
// nothing had been typed, and a directory that takes no file gets its reason on stderr.
#include "editor_window.h"
#include "tests/support/fault_point.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

// After gtest, whose names Xlib's macros (None) would break.
#include <X11/keysym.h>

namespace {

int differing_pixels(const Shot& a, const Shot& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    int n = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        n += a.pixels[i] != b.pixels[i];
    return n;
}

class PictureSave : public EditorWindow {
  protected:
    // Decodes a saved picture; an empty shot when it cannot.
    Shot saved(const std::string& name) {
        Shot png;
        std::string why;
        EXPECT_TRUE(load_png(dir.file(name), &png, &why)) << name << ": " << why;
        return png;
    }
};

TEST_F(PictureSave, CtrlSKeepsWhatTheWindowShowsAndNeverReplacesAFile) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(insert('L', 40, 50, 240, 250, 15));
    ASSERT_TRUE(say("C\n12\n", "Cor Selecionada: 12\n" + PROMPT));
    ASSERT_TRUE(insert('R', 400, 300, 300, 200, 12));
    ASSERT_TRUE(say("C\n200\n", "Cor Selecionada: 200\n" + PROMPT));
    ASSERT_TRUE(insert('C', 500, 120, 530, 160, 200));
    expect_pixels({{140, 150, rgb_of(15), "line"},
                   {350, 200, rgb_of(12), "rectangle"},
                   {550, 120, rgb_of(200), "circle"}});
    const Shot shown = screenshot("-shown");

    const std::string console = app->out();
    x->focus(win);
    type_keys({XK_Control_L, XK_s});
    ASSERT_TRUE(app->wait_error("\n", 5000)) << "no line on stderr after Ctrl+S";
    EXPECT_EQ(app->err(), "Picture saved as desenho.png\n");
    EXPECT_EQ(app->out(), console) << "Ctrl+S printed on the console";
    const Shot first = saved("desenho.png");
    EXPECT_EQ(differing_pixels(first, shown), 0) << "desenho.png is not what the window shows";
    const std::string first_bytes = read_file(dir.file("desenho.png"));

    // Again, while a pick waits: a new file, and the pick still ends only with a press.
    ASSERT_TRUE(say("I\nL\n", HINT));
    const std::size_t err_so_far = app->err().size();
    type_keys({XK_Control_L, XK_s});
    ASSERT_TRUE(app->wait_error("\n", 5000, err_so_far)) << app->err();
    EXPECT_EQ(app->err().substr(err_so_far), "Picture saved as desenho-2.png\n");
    ASSERT_TRUE(pick(100, 400, echo(1, 100, 400)));
    ASSERT_TRUE(
        pick(600, 400, echo(2, 600, 400) + inserted('L', 100, 400, 600, 400, 200) + PROMPT));
    EXPECT_EQ(differing_pixels(saved("desenho-2.png"), shown), 0);
    EXPECT_EQ(read_file(dir.file("desenho.png")), first_bytes) << "desenho.png was touched";

    ASSERT_TRUE(say("F\nS\n", PAUSE_PROMPT));
    app->close_input();
    EXPECT_EQ(app->wait_exit(5000), 1);
    // Nothing typed into the window reached the console: the dialogue is as without the keys.
    EXPECT_EQ(app->out(), console + TYPE_PROMPT + HINT + echo(1, 100, 400) + echo(2, 600, 400) +
                              inserted('L', 100, 400, 600, 400, 200) + PROMPT + CONFIRM +
                              "\nSalvando Desenho...\n\n" + PAUSE_PROMPT + "\n");
    EXPECT_EQ(read_file(dir.file("desenho.txt")), "L 40 50 240 250 15\nR 400 300 300 200 12\n"
                                                  "C 500 120 50 200\nL 100 400 600 400 200\n");
}

// The save runs beside the window: held at the sync of its file, it stalls neither the picks
// nor the repaints, and it ends with the picture as it was when the keys were pressed.
TEST_F(PictureSave, APickEndsAtItsPointWhileASaveIsHeldAtItsSync) {
    TempDir fifos;
    FaultPoint fault(fifos.path, "fsync:1:park");
    ASSERT_NO_FATAL_FAILURE(start(fault.env()));
    ASSERT_TRUE(insert('L', 40, 50, 240, 250, 15));
    expect_pixels({{140, 150, rgb_of(15), "line"}});
    const Shot shown = screenshot("-shown");
    x->focus(win);
    type_keys({XK_Control_L, XK_s});
    std::string note;
    ASSERT_TRUE(fault.wait_parked(5000, &note)) << "the save never reached its sync";
    EXPECT_EQ(note, "fsync reg\n");

    ASSERT_TRUE(say("C\n12\n", "Cor Selecionada: 12\n" + PROMPT));
    ASSERT_TRUE(insert('R', 400, 300, 300, 200, 12)) << "a pick stalled behind the save";
    expect_pixels({{350, 200, rgb_of(12), "rectangle drawn during the save"}});
    EXPECT_EQ(app->err(), "") << "the save ended while held";
    EXPECT_FALSE(file_exists(dir.file("desenho.png"))) << "a name before the sync";

    fault.release();
    ASSERT_TRUE(app->wait_error("\n", 5000)) << "no line on stderr once the save went on";
    EXPECT_EQ(app->err(), "Picture saved as desenho.png\n");
    EXPECT_EQ(differing_pixels(saved("desenho.png"), shown), 0)
        << "desenho.png is not the picture of the key press";
}

// Keys are served in order: once Ctrl+S has answered, every key before it has been seen.
TEST_F(PictureSave, OnlyControlWithSSaves) {
    ASSERT_NO_FATAL_FAILURE(start());
    x->focus(win);
    type_keys({XK_s});
    type_keys({XK_Shift_L, XK_s});
    type_keys({XK_Control_L, XK_Shift_L, XK_s});
    type_keys({XK_Control_L, XK_Alt_L, XK_s});
    type_keys({XK_Control_L, XK_a});
    type_keys({XK_Control_L, XK_s});
    ASSERT_TRUE(app->wait_error("\n", 5000)) << "no line on stderr after Ctrl+S";
    EXPECT_EQ(app->err(), "Picture saved as desenho.png\n");
    EXPECT_EQ(app->out(), START + PROMPT);
    ASSERT_TRUE(say("F\nS\n", PAUSE_PROMPT)) << "the editor no longer answers";
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.path))
        files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"desenho.png", "desenho.txt", "editor-cfg.txt"}));
}

// A working directory the editor may read but not write: as root (who may write anywhere)
// the editor runs as nobody.
TEST_F(PictureSave, AnUnwritableDirectoryGivesTheReasonAndTheEditorGoesOn) {
    std::vector<std::string> env;
    std::vector<std::string> wrapper;
    if (geteuid() == 0)
        wrapper = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    ASSERT_NO_FATAL_FAILURE(start(env, wrapper, 0555));
    ASSERT_TRUE(insert('L', 10, 10, 100, 100, 15));
    x->focus(win);
    type_keys({XK_Control_L, XK_s});
    ASSERT_TRUE(app->wait_error("\n", 5000)) << "no line on stderr after Ctrl+S";
    EXPECT_EQ(app->err(), "Picture not saved: cannot create a file in the working directory: "
                          "Permission denied\n");
    ASSERT_TRUE(insert('C', 300, 200, 300, 250, 15)) << "the editor stopped after the failure";
    EXPECT_EQ(access(dir.file("desenho.png").c_str(), F_OK), -1);
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.path))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"editor-cfg.txt"});
}

} // namespace
