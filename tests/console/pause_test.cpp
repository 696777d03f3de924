// The pause, from a pipe and from a terminal: what counts as the key, what it leaves behind, and
// what becomes of the terminal under signals.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "tests/support/console_texts.h"
#include "tests/support/sanitizers.h"
#include "tests/support/test_support.h"

namespace {

TEST(PauseFromAPipe, ReturnsAtOnceWhenTheInputHasEnded) {
    TempDir dir;
    for (const char* input : {"", "S\n", "S"}) {
        Child probe(PAUSE_PROBE_BIN, dir.path, {}, {"token"});
        probe.write(input);
        probe.close_input();
        EXPECT_EQ(probe.wait_exit(10000), 0) << input;
        std::string expected =
            *input ? "[token S]\n" + PAUSE_PROMPT + "\n[end]\n" : PAUSE_PROMPT + "\n[end]\n";
        EXPECT_EQ(probe.out(), expected);
    }
}

// The token read after the pause says which line the pause took.
TEST(PauseFromAPipe, WaitsForAFreshLineNotTheRestOfOneAlreadyBegun) {
    TempDir dir;
    for (const char* answer : {"S and more\n", "S\n", "S\r\n"}) {
        Child probe(PAUSE_PROBE_BIN, dir.path, {}, {"token", "then-token"});
        probe.write(std::string(answer) + "fresh line\nnext\n");
        probe.close_input();
        EXPECT_EQ(probe.wait_exit(10000), 0);
        EXPECT_EQ(probe.out(), "[token S]\n" + PAUSE_PROMPT + "\n[then next]\n[end]\n")
            << "the rest of the answer's line is no key";
    }
}

TEST(PauseFromAPipe, AFreshLineEndsItWhenNothingOfTheLineWasRead) {
    TempDir dir;
    Child probe(PAUSE_PROBE_BIN, dir.path);
    ASSERT_TRUE(probe.wait_output(PAUSE_PROMPT, 10000));
    probe.write("any text\n");
    EXPECT_EQ(probe.wait_exit(10000), 0);
    EXPECT_EQ(probe.out(), PAUSE_PROMPT + "\n[end]\n");
}

// The probe on a terminal of its own; the test types on the other side.
struct Terminal : Child {
    explicit Terminal(const char* mode)
        : Child(PAUSE_PROBE_BIN, ".", {}, {"token", mode}, Streams::terminal) {}
    // Another program, or the probe another way.
    Terminal(const std::string& exe, const std::vector<std::string>& args)
        : Child(exe, ".", {}, args, Streams::terminal) {}
    void type(const std::string& text) { ASSERT_TRUE(write(text)) << "the typing did not go"; }
    bool line_mode() const {
        termios t{};
        return terminal_settings(&t) && (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
    }
    // Ctrl+S and Ctrl+Q stop and start the output, as they do until the console runs.
    bool flow_control() const {
        termios t{};
        return terminal_settings(&t) && (t.c_iflag & IXON);
    }
    // The terminal's own settings: lines, echo and flow control.
    bool own_settings() const { return line_mode() && flow_control(); }
    // Until the pause has put the terminal in its raw mode (no event tells it: looked at often).
    bool await_raw_mode(int ms) const {
        for (int i = 0; i < ms / 10; ++i, usleep(10000))
            if (!line_mode()) return true;
        return false;
    }
};

// The token read after the pause says which key the pause took: a "z" taken would leave "#" for it.
TEST(PauseOnATerminal, TypeAheadDoesNotCountAndTheTerminalIsRestored) {
    Terminal t("then-token");
    // "zz" is typed before the pause begins: it must not end it.
    t.type("S\nzz");
    ASSERT_TRUE(t.wait_output(PAUSE_PROMPT, 10000)) << t.out();
    // The key's wait is ready once the prompt shows: a key typed at once is not dropped.
    ASSERT_FALSE(t.line_mode()) << "the prompt came before the wait for one key";
    EXPECT_FALSE(t.flow_control());
    t.type("#");
    // Once the pause has ended its line, what it dropped of the key is gone and the next is read.
    ASSERT_TRUE(t.wait_output(PAUSE_PROMPT + "\r\n", 10000)) << t.out();
    t.type("next\n");
    EXPECT_TRUE(t.wait_output("[then next]", 10000)) << "type-ahead taken as the key: " << t.out();
    EXPECT_EQ(t.wait_exit(10000), 0);
    EXPECT_TRUE(t.own_settings());
    EXPECT_EQ(t.out().find('#'), std::string::npos) << "the key is not echoed";
}

TEST(PauseOnATerminal, TerminalIsRestoredWhenTheProcessEndsDuringTheWait) {
    Terminal t("quit-while-waiting");
    t.type("S\n");
    ASSERT_TRUE(t.wait_output(PAUSE_PROMPT, 10000)) << t.out();
    EXPECT_TRUE(t.await_raw_mode(500)) << "the process ended before the pause had begun its wait";
    EXPECT_EQ(t.wait_exit(10000), 0);
    EXPECT_TRUE(t.own_settings());
}

// Every signal that ends the process during the wait gives the terminal back first.
TEST(PauseUnderSignals, EveryEndingSignalGivesTheTerminalBack) {
    SKIP_UNDER_THREAD_SANITIZER();
    for (int sig : {SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGTERM, SIGHUP, SIGVTALRM, SIGRTMIN + 2}) {
        SCOPED_TRACE(strsignal(sig));
        Terminal t("");
        t.type("S\n");
        ASSERT_TRUE(t.wait_output(PAUSE_PROMPT, 10000)) << t.out();
        ASSERT_FALSE(t.line_mode());
        kill(t.pid(), sig);
        EXPECT_EQ(t.wait_exit(10000), 128 + sig);
        EXPECT_TRUE(t.own_settings()) << "the terminal was left raw";
    }
}

// A signal ignored when the program started (as under nohup) stays ignored during the wait.
TEST(PauseUnderSignals, ASignalIgnoredFromTheStartStaysIgnored) {
    Terminal t("/bin/sh", {"-c", "trap '' USR1; exec \"$0\" token", PAUSE_PROBE_BIN});
    t.type("S\n");
    ASSERT_TRUE(t.wait_output(PAUSE_PROMPT, 10000)) << t.out();
    ASSERT_FALSE(t.line_mode());
    kill(t.pid(), SIGUSR1); // an ignored signal is dropped as it is sent
    t.type("#");
    EXPECT_TRUE(t.wait_output("[end]", 10000)) << t.out();
    EXPECT_EQ(t.wait_exit(10000), 0);
}

// Ctrl+Z at the pause: the terminal is given back while stopped, and the wait takes the key after
// the continue, still without echo.
TEST(PauseUnderSignals, AStopGivesTheTerminalBackAndTheWaitGoesOnAfterTheContinue) {
    SKIP_UNDER_THREAD_SANITIZER();
    Terminal t(PAUSE_PROBE_BIN, {"as-job", "token"});
    ASSERT_TRUE(t.wait_output("]\r\n", 10000)) << t.out();
    const pid_t job = std::atoi(t.out().c_str() + t.out().find("[job ") + 5);
    ASSERT_GT(job, 0) << t.out();
    t.type("S\n");
    ASSERT_TRUE(t.wait_output(PAUSE_PROMPT, 10000)) << t.out();
    ASSERT_FALSE(t.line_mode());
    t.type("\x1a"); // the terminal's suspend character
    ASSERT_TRUE(t.wait_output("[stopped " + std::to_string(SIGTSTP) + "]", 10000)) << t.out();
    EXPECT_TRUE(t.own_settings()) << "the terminal stayed raw while stopped";
    kill(job, SIGCONT);
    ASSERT_TRUE(t.await_raw_mode(2000)) << "the wait did not take the terminal up again";
    EXPECT_FALSE(t.flow_control()) << "flow control came back with the continue";
    const std::size_t before = t.out().size();
    t.type("#");
    EXPECT_TRUE(t.wait_output("[end]", 10000)) << t.out();
    EXPECT_EQ(t.wait_exit(10000), 0);
    EXPECT_EQ(t.out().find('#', before), std::string::npos) << "the key was echoed";
    EXPECT_TRUE(t.own_settings());
}

} // namespace
