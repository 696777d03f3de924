// The whole program in a hostile environment with no display: a console reader that has gone
// away, a thread that cannot start, and what the console shows before the save.
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/console_texts.h"
#include "tests/support/fault_point.h"
#include "tests/support/test_support.h"

namespace {

const std::vector<std::string> NO_DISPLAY = bare_env();

// velmora in dir with its input from a file and its output into a pipe nobody reads, SIGPIPE at
// its default action as a shell leaves it; returns the exit status, or 128 + the signal.
int run_into_a_closed_pipe(const TempDir& dir, const std::string& input) {
    write_file(dir.file("input"), input);
    int fds[2];
    if (pipe(fds) != 0) return -1;
    close(fds[0]); // the reader is gone before the first byte is written
    std::vector<std::pair<std::string, std::string>> changes; // made before the fork
    for (const std::string& change : NO_DISPLAY) {
        const std::size_t eq = change.find('=');
        changes.emplace_back(change.substr(0, eq),
                             eq == std::string::npos ? "" : change.substr(eq + 1));
    }
    const pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGPIPE, SIG_DFL);
        if (chdir(dir.path.c_str()) != 0) _exit(126);
        const int in = open("input", O_RDONLY);
        const int err = open("stderr", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(fds[1], 1);
        dup2(err, 2);
        for (const auto& [name, value] : changes) {
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        execl(VELMORA_BIN, VELMORA_BIN, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

TEST(Environment, AConsoleReaderThatIsGoneNeitherEndsTheRunNorStopsTheSave) {
    TempDir dir;
    write_file(dir.file("editor-cfg.txt"), CONFIG);
    write_file(dir.file("desenho.txt"), "L 1 2 3 4 5\n");
    EXPECT_EQ(run_into_a_closed_pipe(dir, "C\n4\nF\nS\n"), 1);
    EXPECT_EQ(read_file(dir.file("desenho.txt")), "") << "the drawing was not saved";
}

// On a pipe too, the console shows that the save has begun before it is under way.
TEST(Environment, SavingIsShownBeforeTheSaveBegins) {
    TempDir dir, fifos;
    write_file(dir.file("editor-cfg.txt"), CONFIG);
    FaultPoint fault(fifos.path, "open_tmpfile:1:park");
    std::vector<std::string> env = NO_DISPLAY;
    for (const auto& e : fault.env())
        env.push_back(e);
    Child run(VELMORA_BIN, dir.path, env);
    run.write("F\nS\n");
    ASSERT_TRUE(fault.wait_parked(20000)) << run.out() << run.err();
    EXPECT_TRUE(run.wait_output(CONFIRM + SAVING.substr(0, SAVING.size() - 1), 20000)) << run.out();
    fault.release();
    run.close_input();
    EXPECT_EQ(run.wait_exit(20000), 1);
}

// A window thread that cannot start makes a window that failed to open: the "Error" text and -1,
// then the run goes on at the console until its first pick. The system refuses the thread, or
// the address space has no room for its stack.
TEST(Environment, AWindowThreadThatCannotStartIsAFailedOpening) {
    struct {
        const char* what;
        const char* fault;  // for the fault library, or nullptr
        const char* limits; // shell limits to run under, or nullptr
    } cases[] = {
        {"the system refuses the thread", "pthread_create:1:EAGAIN", nullptr},
        {"no room for its stack", nullptr, "ulimit -v 1000000; ulimit -s 2000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        if (c.limits) continue; // the sanitizers reserve more address space than the limit allows
#endif
        TempDir dir, fifos;
        write_file(dir.file("editor-cfg.txt"), CONFIG);
        FaultPoint fault(fifos.path, c.fault ? c.fault : "");
        std::vector<std::string> env = NO_DISPLAY;
        if (c.fault)
            for (const auto& e : fault.env())
                env.push_back(e);
        write_file(dir.file("run.sh"), std::string(c.limits ? c.limits : ":") + "; exec \"$1\"\n");
        Child run("/bin/sh", dir.path, env, {"run.sh", VELMORA_BIN});
        run.write("C\n4\nI\nL\n");
        run.close_input();
        EXPECT_EQ(run.wait_exit(20000), 0);
        EXPECT_EQ(run.out(),
                  START + PROMPT + COLOUR_PROMPT + colour_chosen(4) + PROMPT + TYPE_PROMPT + HINT);
        EXPECT_NE(run.err().find("Error: SDL: The window could not be opened: Resource "
                                 "temporarily unavailable"),
                  std::string::npos)
            << run.err();
        EXPECT_NE(run.err().find(NO_WINDOW), std::string::npos) << run.err();
    }
}

} // namespace
