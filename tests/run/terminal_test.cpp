// The console's terminal under the whole program: while the dialogue runs, Ctrl+S and Ctrl+Q are
// keys (XON/XOFF flow control off), and every end gives the terminal its own settings back. No
// display is given, so the first pick ends the run early, as a closed window does.
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "tests/support/console_texts.h"
#include "tests/support/sanitizers.h"
#include "tests/support/test_support.h"

namespace {

bool flow_control(const Child& run) {
    termios t{};
    EXPECT_TRUE(run.terminal_settings(&t));
    return (t.c_iflag & IXON) != 0;
}

bool line_mode(const Child& run) {
    termios t{};
    return run.terminal_settings(&t) && (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
}

// How a run on the terminal ends, once its dialogue waits at the command prompt.
struct Ending {
    const char* name;
    void (*end)(Child& run);
    int status;
    bool by_signal = false;
};

const Ending ENDINGS[] = {
    {"Normally",
     [](Child& run) {
         ASSERT_TRUE(run.write("F\nS\n"));
         ASSERT_TRUE(run.wait_output(PAUSE_PROMPT, 10000)) << run.out();
         EXPECT_FALSE(flow_control(run)) << "flow control on during the pause";
         ASSERT_TRUE(run.write("x"));
     },
     1},
    {"BySignal", [](Child& run) { kill(run.pid(), SIGTERM); }, 128 + SIGTERM, true},
    {"Early", [](Child& run) { ASSERT_TRUE(run.write("I\nL\n")); }, 0},
};

class ConsoleTerminal : public testing::TestWithParam<Ending> {};

TEST_P(ConsoleTerminal, FlowControlIsOffWhileTheDialogueRunsAndBackAtTheEnd) {
    if (GetParam().by_signal) SKIP_UNDER_THREAD_SANITIZER();
    TempDir dir;
    write_file(dir.file("editor-cfg.txt"), CONFIG);
    Child run(VELMORA_BIN, dir.path, bare_env(), {}, Streams::terminal);
    ASSERT_TRUE(run.wait_output(PROMPT, 20000)) << run.out();
    EXPECT_FALSE(flow_control(run)) << "Ctrl+S would stop the console's output";
    ASSERT_NO_FATAL_FAILURE(GetParam().end(run));
    EXPECT_EQ(run.wait_exit(20000), GetParam().status) << run.out();
    EXPECT_TRUE(flow_control(run)) << "the terminal's flow control was not given back";
    EXPECT_TRUE(line_mode(run));
}

INSTANTIATE_TEST_SUITE_P(Ends, ConsoleTerminal, testing::ValuesIn(ENDINGS),
                         [](const auto& info) { return std::string(info.param.name); });

// Standard input from a pipe, the output on the terminal: the terminal is not the console's to
// change. Its settings would be changed before the banner, so the prompt is late enough to look.
TEST(ConsoleTerminalFromAPipe, TheTerminalIsLeftAlone) {
    TempDir dir;
    write_file(dir.file("editor-cfg.txt"), CONFIG);
    ASSERT_EQ(mkfifo(dir.file("input").c_str(), 0600), 0);
    Child run("/bin/sh", dir.path, bare_env(), {"-c", "exec \"$0\" <input", VELMORA_BIN},
              Streams::terminal);
    const int input = open(dir.file("input").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(input, 0);
    ASSERT_TRUE(run.wait_output(PROMPT, 20000)) << run.out();
    EXPECT_TRUE(flow_control(run));
    const std::string rest = "F\nS\n\n";
    EXPECT_EQ(write(input, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    close(input);
    EXPECT_EQ(run.wait_exit(20000), 1) << run.out();
    EXPECT_TRUE(flow_control(run));
}

} // namespace
