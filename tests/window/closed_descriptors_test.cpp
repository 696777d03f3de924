// A run started with a standard descriptor closed: the X connection must not take its number.
// A closed input is the end of input; a closed output loses the console's texts and nothing else.
#include <climits>
#include <unistd.h>

#include "editor_window.h"
#include "tests/support/fault_point.h"

namespace {

class ClosedDescriptor : public EditorWindow {
  protected:
    // velmora under a new Xvfb, through a shell that closes the descriptor (e.g. "<&-") first.
    void start_closing(const std::string& redirection, const std::vector<std::string>& env = {}) {
        x = std::make_unique<XServer>();
        write_file(dir.file("editor-cfg.txt"), CONFIG);
        std::vector<std::string> all = bare_env();
        all.insert(all.end(), {x->env(), LEAK_SUPPRESSIONS});
        all.insert(all.end(), env.begin(), env.end());
        app = std::make_unique<Child>(
            "/bin/sh", dir.path, all,
            std::vector<std::string>{"-c", "exec \"$0\" " + redirection, VELMORA_BIN});
    }
    std::string descriptor(int fd) {
        char target[PATH_MAX] = "";
        const std::string link =
            "/proc/" + std::to_string(app->pid()) + "/fd/" + std::to_string(fd);
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        return n < 0 ? "" : std::string(target, static_cast<std::size_t>(n));
    }
};

// The input ends at once and the run goes to its save, held there while the test looks.
TEST_F(ClosedDescriptor, AClosedInputIsTheEndOfInput) {
    write_file(dir.file("desenho.txt"), "L 1 2 3 4 5\n");
    TempDir fifos;
    FaultPoint fault(fifos.path, "open_tmpfile:1:park");
    start_closing("<&-", fault.env());
    ASSERT_TRUE(fault.wait_parked(10000)) << app->out() << app->err();
    EXPECT_EQ(descriptor(0), "/dev/null");
    fault.release();
    EXPECT_EQ(app->wait_exit(10000), 1);
    EXPECT_EQ(app->out(), START + PROMPT + SAVING + PAUSE);
    EXPECT_EQ(read_file(dir.file("desenho.txt")), "");
}

TEST_F(ClosedDescriptor, AClosedOutputCompletesTheRun) {
    write_file(dir.file("desenho.txt"), "L 1 2 3 4 5\n");
    start_closing(">&-");
    ASSERT_NE(x->find_window("Windows BGI", 10000), 0u) << app->err();
    EXPECT_EQ(descriptor(1), "/dev/null");
    app->write("C\n4\nF\nS\n");
    app->close_input();
    EXPECT_EQ(app->wait_exit(10000), 1) << app->err();
    EXPECT_EQ(app->out(), "");
    EXPECT_EQ(read_file(dir.file("desenho.txt")), "");
}

} // namespace
