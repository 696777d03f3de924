// The program copied into a sticky directory anyone may write, as /tmp is, where someone else
// has put a velmora-print.so beside it: a file of theirs, or a link of theirs to a library in a
// directory nobody else could write. The print asked for says in one line why the module was
// refused, and the library never ran: its constructor leaves no mark.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "editor_window.h"
#include "program_copy.h"

// After gtest, whose names Xlib's macros (None) would break.
#include <X11/keysym.h>

namespace fs = std::filesystem;

namespace {

constexpr uid_t SOMEONE_ELSE = 65534;

struct Planted {
    const char* name;
    bool link; // a link to the library, rather than a copy of it
};

class PlantedModule : public EditorWindow, public ::testing::WithParamInterface<Planted> {};

} // namespace

TEST_P(PlantedModule, IsRefusedInOneLineBeforeItRuns) {
    const Planted& p = GetParam();
    const ProgramCopy copy;
    TempDir elsewhere; // a directory only this user can write, holding the library
    chmod(elsewhere.path.c_str(), 0755);
    const std::string planted = copy.module("print");
    fs::remove(planted); // in place of the program's own
    if (p.link) {
        fs::copy_file(PLANTED_MODULE, elsewhere.file("libplanted.so"));
        fs::create_symlink(elsewhere.file("libplanted.so"), planted);
    } else {
        fs::copy_file(PLANTED_MODULE, planted);
    }
    ASSERT_EQ(chmod(copy.dir.path.c_str(), 01777), 0);
    // As root, what was put there is another user's; a normal user cannot give a file away.
    if (geteuid() == 0) {
        ASSERT_EQ(lchown(planted.c_str(), SOMEONE_ELSE, SOMEONE_ELSE), 0);
    }
    const std::string marker = dir.file("constructor-ran");

    ASSERT_NO_FATAL_FAILURE(start_server());
    write_file(dir.file("editor-cfg.txt"), CONFIG);
    std::vector<std::string> env = bare_env();
    env.insert(env.end(), {x->env(), LEAK_SUPPRESSIONS, "PLANTED_MARKER=" + marker});
    app = std::make_unique<Child>(copy.bin(), dir.path, env);
    ASSERT_TRUE(app->wait_output(PROMPT, 10000)) << app->out() << app->err();
    win = x->find_window(WINDOW_TITLE, 5000);
    ASSERT_NE(win, 0u);
    x->focus(win);
    type_keys({XK_Control_L, XK_p});
    ASSERT_TRUE(app->wait_error("\n", 10000)) << app->err();
    EXPECT_EQ(app->err(),
              "Picture not printed: the printing module could not be loaded: " + planted +
                  " is refused: " + copy.dir.path + " may be written by other users\n");
    EXPECT_FALSE(file_exists(marker)) << "the planted library's constructor ran";
    ASSERT_TRUE(app->write("F\nS\n"));
    ASSERT_TRUE(app->wait_output(PAUSE_PROMPT, 5000)) << app->out();
    app->close_input();
    EXPECT_EQ(app->wait_exit(5000), 1);
    EXPECT_FALSE(file_exists(marker)) << "the planted library's constructor ran";
}

INSTANTIATE_TEST_SUITE_P(InASharedDirectory, PlantedModule,
                         ::testing::Values(Planted{"AFileOfSomeoneElse", false},
                                           Planted{"ALinkOfSomeoneElse", true}),
                         [](const auto& info) { return std::string(info.param.name); });
