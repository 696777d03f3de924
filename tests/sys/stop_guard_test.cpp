// The stops' one handler and the stop guard in a child process that stands for the editor: a
// holding thread serving an eventfd, as the window thread does, another part's put-right (as
// the console's terminal has), and a main thread that takes the signals. Each case stops the
// child with a real signal and reads what it did from its output and from /proc.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <poll.h>
#include <string>
#include <thread>

#include "sys/stop_guard.h"
#include "sys/stop_signals.h"
#include "tests/support/process.h"
#include "tests/support/sanitizers.h"
#include "tests/support/thread_sleeps.h"

namespace {

constexpr int STEP_MS = 5000;

void say(const char* text) {
    const std::string line = std::string(text) + "\n";
    if (write(STDOUT_FILENO, line.data(), line.size()) < 0) _exit(124);
}

// The next line on standard input, without stdio; "" at its end.
std::string next_line() {
    std::string line;
    char c = 0;
    while (read(STDIN_FILENO, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

// The holding thread: woken through wake, it lets go when a stop asks (says so, disarms) and
// answers, unless it is one that never answers. It takes no signal.
void start_holder(int wake, bool answers) {
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    std::thread([wake, answers] {
        for (;;) {
            pollfd p{wake, POLLIN, 0};
            if (poll(&p, 1, -1) <= 0) continue;
            std::uint64_t n = 0;
            if (read(wake, &n, sizeof n) < 0) continue;
            if (!answers || !stop_guard_asked()) continue;
            say("let go");
            stop_guard_disarm();
            stop_guard_answer();
        }
    }).detach();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// SIGTSTP's action before the guard is armed: the default, or ignored. The child's group: one
// of its own, as a shell's job (its stops stop it), or a session of its own, which no shell can
// continue (its terminal stops are dropped).
enum class Before { default_action, ignored };
enum class Group { job, orphaned };

// Another part's put-right, as the console's terminal has.
void terminal_back() {
    say("terminal back");
}
void terminal_set() {
    say("terminal set");
}

// The child: a holder, the terminal's put-right noted, the guard armed; then it answers each
// line with "here" until told "end", and "hold" and "release" run a held stretch.
Child guarded_child(bool answers, Before before = Before::default_action,
                    Group group = Group::job) {
    return Child(
        [answers, before, group] {
            if (group == Group::job) setpgid(0, 0);
            if (group == Group::orphaned) setsid();
            if (before == Before::ignored) std::signal(SIGTSTP, SIG_IGN);
            note_stop_put_right(terminal_back, terminal_set);
            const int wake = eventfd(0, EFD_CLOEXEC);
            start_holder(wake, answers);
            if (!stop_guard_arm(wake)) return 2;
            say("armed");
            for (std::string line = next_line(); line != "end"; line = next_line()) {
                if (line.empty()) return 3;
                if (line == "hold") stop_hold();
                if (line == "release") stop_release();
                say("here");
            }
            return 0;
        },
        "/");
}

// A signal's bit in one of /proc's masks of the process (SigCgt caught, SigIgn ignored).
bool in_mask(pid_t pid, const char* mask, int sig) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    const std::string name = std::string(mask) + ":";
    for (std::string line; std::getline(f, line);)
        if (line.rfind(name, 0) == 0)
            return (std::stoull(line.substr(name.size()), nullptr, 16) >> (sig - 1)) & 1;
    return false;
}

bool await_stopped(pid_t pid, bool stopped) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(STEP_MS);
    while ((thread_state(pid, pid) == 'T') != stopped) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Answers a line: the child runs, not stopped.
::testing::AssertionResult answers_line(Child& c) {
    const std::size_t from = c.out().size();
    c.write("ping\n");
    if (c.wait_output("here\n", STEP_MS, from)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no answer; out: " << c.out();
}

TEST(StopGuard, EachStopSignalAsksTheHolderToLetGoFirstThenStopsByTheDefault) {
    SKIP_UNDER_THREAD_SANITIZER();
    for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU}) {
        SCOPED_TRACE(strsignal(sig));
        Child c = guarded_child(true);
        ASSERT_TRUE(c.wait_output("armed\n", STEP_MS)) << c.err();
        for (int s : {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT})
            EXPECT_TRUE(in_mask(c.pid(), "SigCgt", s)) << strsignal(s) << " not taken over";
        ASSERT_EQ(kill(c.pid(), sig), 0);
        ASSERT_TRUE(await_stopped(c.pid(), true));
        // Every put-right ran before the stop, in the order noted; none of the continue's.
        EXPECT_EQ(c.out(), "armed\nterminal back\nlet go\n");
        ASSERT_EQ(kill(c.pid(), SIGCONT), 0);
        ASSERT_TRUE(await_stopped(c.pid(), false));
        EXPECT_TRUE(c.wait_output("terminal set\n", STEP_MS));
        EXPECT_TRUE(answers_line(c)) << "it did not go on after the continue";
        EXPECT_TRUE(in_mask(c.pid(), "SigCgt", sig)) << "the handler is not back";
        c.write("end\n");
        EXPECT_EQ(c.wait_exit(STEP_MS), 0);
    }
}

// Once the holder has let go (disarmed), a stop no longer waits for it.
TEST(StopGuard, OnceDisarmedAStopAsksNobody) {
    SKIP_UNDER_THREAD_SANITIZER();
    Child c(
        [] {
            setpgid(0, 0);
            const int wake = eventfd(0, EFD_CLOEXEC);
            if (!stop_guard_arm(wake)) return 2;
            stop_guard_disarm();
            say("disarmed");
            next_line();
            say(stop_guard_asked() ? "asked" : "not asked");
            return 0;
        },
        "/");
    ASSERT_TRUE(c.wait_output("disarmed\n", STEP_MS)) << c.err();
    ASSERT_EQ(kill(c.pid(), SIGTSTP), 0);
    ASSERT_TRUE(await_stopped(c.pid(), true));
    ASSERT_EQ(kill(c.pid(), SIGCONT), 0);
    c.write("\n");
    EXPECT_TRUE(c.wait_output("not asked\n", STEP_MS)) << c.out();
    EXPECT_EQ(c.wait_exit(STEP_MS), 0);
}

// A process group that no shell can continue has its terminal stops dropped: nothing stops,
// and what was put right for the stop is set again at once.
TEST(StopGuard, AStopThatIsDroppedSetsAllAgainAtOnce) {
    SKIP_UNDER_THREAD_SANITIZER();
    Child c = guarded_child(true, Before::default_action, Group::orphaned);
    ASSERT_TRUE(c.wait_output("armed\n", STEP_MS)) << c.err();
    ASSERT_EQ(kill(c.pid(), SIGTSTP), 0);
    ASSERT_TRUE(c.wait_output("terminal set\n", STEP_MS)) << c.out();
    EXPECT_EQ(c.out(), "armed\nterminal back\nlet go\nterminal set\n");
    EXPECT_TRUE(answers_line(c));
    c.write("end\n");
    EXPECT_EQ(c.wait_exit(STEP_MS), 0);
}

// A holding thread that never answers (a display that does not): the stop comes all the same,
// after the bounded wait, and the guard stays in place for the next.
TEST(StopGuard, AHolderThatDoesNotAnswerDelaysTheStopOnlyForAWhile) {
    SKIP_UNDER_THREAD_SANITIZER();
    Child c = guarded_child(false);
    ASSERT_TRUE(c.wait_output("armed\n", STEP_MS)) << c.err();
    ASSERT_EQ(kill(c.pid(), SIGTSTP), 0);
    ASSERT_TRUE(await_stopped(c.pid(), true)) << "never stopped";
    ASSERT_EQ(kill(c.pid(), SIGCONT), 0);
    ASSERT_TRUE(await_stopped(c.pid(), false));
    EXPECT_TRUE(answers_line(c));
    EXPECT_EQ(c.out().find("let go"), std::string::npos);
    c.write("end\n");
    EXPECT_EQ(c.wait_exit(STEP_MS), 0);
}

// A stop signal ignored when the guard is armed (as under nohup's kin) stays ignored: it never
// stops the process.
TEST(StopGuard, AnIgnoredStopSignalStaysIgnored) {
    Child c = guarded_child(true, Before::ignored);
    ASSERT_TRUE(c.wait_output("armed\n", STEP_MS)) << c.err();
    EXPECT_TRUE(in_mask(c.pid(), "SigIgn", SIGTSTP));
    EXPECT_FALSE(in_mask(c.pid(), "SigCgt", SIGTSTP));
    EXPECT_TRUE(in_mask(c.pid(), "SigCgt", SIGTTIN)) << "the others are taken over";
    ASSERT_EQ(kill(c.pid(), SIGTSTP), 0);
    EXPECT_TRUE(answers_line(c)) << "stopped by an ignored signal";
    EXPECT_EQ(c.out().find("let go"), std::string::npos);
    EXPECT_EQ(c.out().find("terminal back"), std::string::npos);
    c.write("end\n");
    EXPECT_EQ(c.wait_exit(STEP_MS), 0);
}

// A stop that comes while the thread holds what the holder needs waits for the stretch's end;
// then the holder is asked, and the process stops.
TEST(StopGuard, AStopDuringAHeldStretchComesAtItsEnd) {
    Child c = guarded_child(true);
    ASSERT_TRUE(c.wait_output("armed\n", STEP_MS)) << c.err();
    c.write("hold\n");
    ASSERT_TRUE(c.wait_output("here\n", STEP_MS));
    ASSERT_EQ(kill(c.pid(), SIGTSTP), 0);
    EXPECT_TRUE(answers_line(c)) << "stopped within the stretch";
    EXPECT_EQ(c.out().find("let go"), std::string::npos) << "asked within the stretch";
    c.write("release\n");
    ASSERT_TRUE(await_stopped(c.pid(), true)) << "the stop was lost";
    EXPECT_NE(c.out().find("let go"), std::string::npos);
    ASSERT_EQ(kill(c.pid(), SIGCONT), 0);
    ASSERT_TRUE(c.wait_output("here\n", STEP_MS, c.out().find("let go")));
    c.write("end\n");
    EXPECT_EQ(c.wait_exit(STEP_MS), 0);
}

} // namespace
