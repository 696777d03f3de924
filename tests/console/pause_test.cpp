// The pause, from a pipe and from a terminal: what counts as the key, and what it leaves behind.
#include <gtest/gtest.h>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "tests/support/console_texts.h"
#include "tests/support/test_support.h"

namespace {

TEST(PauseFromAPipe, ReturnsAtOnceWhenTheInputHasEnded) {
    TempDir dir;
    for (const char* entrada : {"", "S\n", "S"}) {
        Child probe(PAUSE_PROBE_BIN, dir.path, {}, {"token"});
        probe.write(entrada);
        probe.close_input();
        EXPECT_EQ(probe.wait_exit(10000), 0) << entrada;
        std::string esperado =
            *entrada ? "[token S]\n" + PAUSE_PROMPT + "\n[fim]\n" : PAUSE_PROMPT + "\n[fim]\n";
        EXPECT_EQ(probe.out(), esperado);
    }
}

TEST(PauseFromAPipe, WaitsForAFreshLineNotTheRestOfOneAlreadyBegun) {
    TempDir dir;
    for (const char* resposta : {"S and more\n", "S\n", "S\r\n"}) {
        Child probe(PAUSE_PROBE_BIN, dir.path, {}, {"token"});
        probe.write(resposta);
        ASSERT_TRUE(probe.wait_output(PAUSE_PROMPT, 10000));
        EXPECT_FALSE(probe.wait_output("[fim]", 300)) << "the rest of the answer's line is no key";
        probe.write("\n");
        EXPECT_TRUE(probe.wait_output("[fim]", 10000));
        EXPECT_EQ(probe.wait_exit(10000), 0);
        EXPECT_EQ(probe.out(), "[token S]\n" + PAUSE_PROMPT + "\n[fim]\n");
    }
}

TEST(PauseFromAPipe, AFreshLineEndsItWhenNothingOfTheLineWasRead) {
    TempDir dir;
    Child probe(PAUSE_PROBE_BIN, dir.path);
    ASSERT_TRUE(probe.wait_output(PAUSE_PROMPT, 10000));
    probe.write("any text\n");
    EXPECT_EQ(probe.wait_exit(10000), 0);
    EXPECT_EQ(probe.out(), PAUSE_PROMPT + "\n[fim]\n");
}

// The probe on a terminal of its own; the test types on the other side.
struct Terminal : Child {
    explicit Terminal(const char* modo)
        : Child(PAUSE_PROBE_BIN, ".", {}, {"token", modo}, Streams::terminal) {}
    void digita(const std::string& texto) { ASSERT_TRUE(write(texto)) << "the typing did not go"; }
    bool modo_de_linha() const {
        termios t{};
        return terminal_settings(&t) && (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
    }
};

TEST(PauseOnATerminal, TypeAheadDoesNotCountAndTheTerminalIsRestored) {
    Terminal t("");
    // "zz" is typed before the pause begins: it must not end it.
    t.digita("S\nzz");
    ASSERT_TRUE(t.wait_output(PAUSE_PROMPT, 10000)) << t.out();
    EXPECT_FALSE(t.wait_output("[fim]", 300)) << "type-ahead taken as the key";
    EXPECT_FALSE(t.modo_de_linha()) << "waits for one key, not a line";
    t.digita("#");
    EXPECT_TRUE(t.wait_output("[fim]", 10000)) << t.out();
    EXPECT_EQ(t.wait_exit(10000), 0);
    EXPECT_TRUE(t.modo_de_linha());
    EXPECT_EQ(t.out().find('#'), std::string::npos) << "the key is not echoed";
}

TEST(PauseOnATerminal, TerminalIsRestoredWhenTheProcessEndsDuringTheWait) {
    Terminal t("quit-while-waiting");
    t.digita("S\n");
    ASSERT_TRUE(t.wait_output(PAUSE_PROMPT, 10000)) << t.out();
    bool bruto = false;
    for (int i = 0; i < 50 && !bruto; ++i, usleep(10000))
        bruto = !t.modo_de_linha();
    EXPECT_TRUE(bruto) << "the process ended before the pause had begun its wait";
    EXPECT_EQ(t.wait_exit(10000), 0);
    EXPECT_TRUE(t.modo_de_linha());
}

} // namespace
