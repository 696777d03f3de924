// The pause, from a pipe and from a terminal: what counts as the key, and what it leaves behind.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "tests/support/test_support.h"

namespace {

const std::string PROMPT = "Pressione qualquer tecla para continuar. . . ";

TEST(PauseFromAPipe, ReturnsAtOnceWhenTheInputHasEnded) {
    TempDir dir;
    // The last input ends without a newline: the token is still read, and the pause must then
    // return on end of input alone.
    for (const char* entrada : {"", "S\n", "S"}) {
        Child probe(PAUSE_PROBE_BIN, dir.path, {}, {"token"});
        probe.write(entrada);
        probe.close_input();
        EXPECT_EQ(probe.wait_exit(10000), 0) << entrada;
        // Tests the first character: for "" the probe has no token to report, so the output starts
        // at the prompt.
        std::string esperado =
            *entrada ? "[token S]\n" + PROMPT + "\n[fim]\n" : PROMPT + "\n[fim]\n";
        EXPECT_EQ(probe.out(), esperado);
    }
}

TEST(PauseFromAPipe, WaitsForAFreshLineNotTheRestOfOneAlreadyBegun) {
    TempDir dir;
    // After the token S these leave " and more\n", "\n" and "\r\n" unread; none of them may end
    // the pause.
    for (const char* resposta : {"S and more\n", "S\n", "S\r\n"}) {
        Child probe(PAUSE_PROBE_BIN, dir.path, {}, {"token"});
        probe.write(resposta);
        ASSERT_TRUE(probe.wait_output(PROMPT, 10000));
        // Having seen the prompt, the test knows the pause was reached, so 300 ms without "[fim]"
        // means it is waiting.
        EXPECT_FALSE(probe.wait_output("[fim]", 300)) << "the rest of the answer's line is no key";
        probe.write("\n");
        EXPECT_TRUE(probe.wait_output("[fim]", 10000));
        EXPECT_EQ(probe.wait_exit(10000), 0);
        EXPECT_EQ(probe.out(), "[token S]\n" + PROMPT + "\n[fim]\n");
    }
}

TEST(PauseFromAPipe, AFreshLineEndsItWhenNothingOfTheLineWasRead) {
    TempDir dir;
    // Without the "token" argument nothing is read before the pause, so the first whole line is
    // already a fresh one.
    Child probe(PAUSE_PROBE_BIN, dir.path);
    ASSERT_TRUE(probe.wait_output(PROMPT, 10000));
    probe.write("any text\n");
    EXPECT_EQ(probe.wait_exit(10000), 0);
    EXPECT_EQ(probe.out(), PROMPT + "\n[fim]\n");
}

// A program on a terminal of its own; the test types on the other side.
struct Terminal {
    int master = -1, slave = -1;
    pid_t pid = -1;
    // All output read so far; it is never cleared, so espera also finds text that arrived during
    // an earlier wait.
    std::string saida;

    explicit Terminal(const char* modo) {
        pid = forkpty(&master, nullptr, nullptr, nullptr);
        if (pid == 0) {
            execl(PAUSE_PROBE_BIN, PAUSE_PROBE_BIN, "token", modo, static_cast<char*>(nullptr));
            _exit(127);
        }
        // Our own hold on the terminal keeps its settings readable after the child ends.
        slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    }
    // With WNOHANG, waitpid gives 0 only while the child is still running, so a child left over by
    // a failed assertion is killed and then reaped. After status() pid is -1 and this is skipped.
    ~Terminal() {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        close(master);
        close(slave);
    }
    void digita(const std::string& t) {
        ASSERT_EQ(write(master, t.data(), t.size()), ssize_t(t.size()));
    }
    // The deadline is fixed once and the remainder recomputed on each turn, so output arriving in
    // pieces or an interrupted poll cannot stretch the wait beyond ms. Text already in saida
    // returns true without reading.
    bool espera(const std::string& texto, int ms) {
        auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (saida.find(texto) == std::string::npos) {
            int resta = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                fim - std::chrono::steady_clock::now())
                                .count());
            if (resta <= 0) return false;
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, resta) <= 0) continue;
            char buf[512];
            ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) return false;
            saida.append(buf, size_t(n));
        }
        return true;
    }
    // Blocks until the child ends, giving its exit code or 128 plus the signal, such as 137 for
    // SIGKILL. Clearing pid keeps the destructor from signalling a process that is already reaped.
    int status() {
        int st = 0;
        waitpid(pid, &st, 0);
        pid = -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    // True only with both line input and echo on; a failed tcgetattr also gives false.
    bool modo_de_linha() {
        termios t{};
        return tcgetattr(slave, &t) == 0 && (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
    }
};

TEST(PauseOnATerminal, TypeAheadDoesNotCountAndTheTerminalIsRestored) {
    Terminal t("");
    // "zz" is typed before the pause begins: it must not end it.
    t.digita("S\nzz");
    ASSERT_TRUE(t.espera(PROMPT, 10000)) << t.saida;
    EXPECT_FALSE(t.espera("[fim]", 300)) << "type-ahead taken as the key";
    EXPECT_FALSE(t.modo_de_linha()) << "waits for one key, not a line";
    // '#' occurs in no expected output, so finding it in saida later would mean the terminal
    // echoed it.
    t.digita("#");
    EXPECT_TRUE(t.espera("[fim]", 10000)) << t.saida;
    EXPECT_EQ(t.status(), 0);
    EXPECT_TRUE(t.modo_de_linha());
    EXPECT_EQ(t.saida.find('#'), std::string::npos) << "the key is not echoed";
}

TEST(PauseOnATerminal, TerminalIsRestoredWhenTheProcessEndsDuringTheWait) {
    Terminal t("quit-while-waiting");
    t.digita("S\n");
    ASSERT_TRUE(t.espera(PROMPT, 10000)) << t.saida;
    bool bruto = false;
    // The prompt can show before the terminal mode changes, so this polls up to 50 times, 10 ms
    // apart, about half a second in all.
    for (int i = 0; i < 50 && !bruto; ++i, usleep(10000))
        bruto = !t.modo_de_linha();
    EXPECT_TRUE(bruto) << "the process ended before the pause had begun its wait";
    // Waiting for the exit comes first, so the next check sees the settings the ended process left
    // behind.
    EXPECT_EQ(t.status(), 0);
    EXPECT_TRUE(t.modo_de_linha());
}

} // namespace
