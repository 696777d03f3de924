// The display lost mid-run (the X server gone) or the window closed ends the run early: status 0,
// for a lost display one line on stderr naming it, no temporary file, and desenho.txt as the run
// had left it: the old drawing unless the save had already put the new one in place.
#include <algorithm>
#include <filesystem>

#include "editor_window.h"
#include "tests/support/fault_point.h"
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int WAIT_MS = 5000; // for one step, on a loaded machine too
const std::string OLD = "L 1 2 3 4 5\n";
const std::string NEW = "L 10 20 30 40 15\n";

enum Stage { AT_A_PROMPT, IN_A_PICK, IN_THE_SAVE, IN_THE_FINAL_PAUSE };

enum How { DISPLAY_LOST, WINDOW_CLOSED };

struct LossCase {
    const char* name;
    Stage stage;
    const char* step; // in the save: where it is parked when the end comes
    bool saved;       // desenho.txt holds the new drawing afterwards
    How how = DISPLAY_LOST;
};

void PrintTo(const LossCase& c, std::ostream* os) {
    *os << c.name;
}

class EndedEarly : public EditorWindow, public ::testing::WithParamInterface<LossCase> {};

TEST_P(EndedEarly, LeavesTheOldOrTheNewDrawingAndNothingElse) {
    const LossCase& c = GetParam();
    write_file(dir.file("desenho.txt"), OLD);
    TempDir fifos;
    FaultPoint fault(fifos.path, c.step ? c.step : "");
    ASSERT_NO_FATAL_FAILURE(start(c.step ? fault.env() : std::vector<std::string>{}));
    if (c.stage >= IN_A_PICK) {
        ASSERT_TRUE(say("I\n", TYPE_PROMPT));
        ASSERT_TRUE(say("L\n", HINT));
    }
    if (c.stage >= IN_THE_SAVE) {
        ASSERT_TRUE(pick(10, 20, echo(1, 10, 20)));
        ASSERT_TRUE(pick(30, 40, echo(2, 30, 40) + inserted('L', 10, 20, 30, 40, 15) + PROMPT));
        app->write("F\nS\n");
    }
    if (c.stage == IN_THE_SAVE) {
        ASSERT_TRUE(fault.wait_parked(WAIT_MS)) << app->out();
    }
    if (c.stage == IN_THE_FINAL_PAUSE) {
        ASSERT_TRUE(app->wait_output(PAUSE_PROMPT, WAIT_MS));
    }

    const std::string display = x->name();
    if (c.how == WINDOW_CLOSED)
        x->close_request(win);
    else
        x->kill_server();
    EXPECT_EQ(app->wait_exit(WAIT_MS), 0);
    EXPECT_EQ(app->err(), c.how == WINDOW_CLOSED ? ""
                                                 : "velmora: the connection to the display " +
                                                       display + " was lost\n");
    EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"desenho.txt", "editor-cfg.txt"}));
    EXPECT_EQ(read_file(dir.file("desenho.txt")), c.saved ? NEW : OLD);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, EndedEarly,
    ::testing::Values(
        LossCase{"DisplayLostAtAPrompt", AT_A_PROMPT, nullptr, false},
        LossCase{"DisplayLostInAPick", IN_A_PICK, nullptr, false},
        LossCase{"DisplayLostInTheSaveBeforeTheSync", IN_THE_SAVE, "fsync:1:park", false},
        LossCase{"DisplayLostInTheSaveThroughANamedFile", IN_THE_SAVE,
                 "open_tmpfile:1:EOPNOTSUPP,fsync:1:park", false},
        LossCase{"DisplayLostInTheSaveAfterTheRename", IN_THE_SAVE, "fsync:2:park", true},
        LossCase{"DisplayLostInTheFinalPause", IN_THE_FINAL_PAUSE, nullptr, true},
        LossCase{"WindowClosedInTheSaveBeforeTheSync", IN_THE_SAVE, "fsync:1:park", false,
                 WINDOW_CLOSED},
        LossCase{"WindowClosedInTheSaveThroughANamedFile", IN_THE_SAVE,
                 "open_tmpfile:1:EOPNOTSUPP,fsync:1:park", false, WINDOW_CLOSED},
        LossCase{"WindowClosedInTheSaveAfterTheRename", IN_THE_SAVE, "fsync:2:park", true,
                 WINDOW_CLOSED}),
    [](const auto& info) { return std::string(info.param.name); });

// At a terminal the final pause holds the terminal raw; a lost display gives it back on the way
// out.
TEST(DisplayLostAtATerminal, TheFinalPauseGivesTheTerminalBack) {
    TempDir dir;
    XServer x;
    write_file(dir.file("editor-cfg.txt"), CONFIG);
    std::vector<std::string> env = bare_env();
    env.insert(env.end(), {x.env(), LEAK_SUPPRESSIONS});
    Child t(VELMORA_BIN, dir.path, env, {}, Streams::terminal);
    auto line_mode = [&] {
        termios s{};
        return t.terminal_settings(&s) && (s.c_lflag & ICANON) && (s.c_lflag & ECHO);
    };
    ASSERT_TRUE(t.wait_output(PROMPT, 10000)) << t.out();
    ASSERT_NE(x.find_window(WINDOW_TITLE, WAIT_MS), 0u);
    ASSERT_TRUE(t.write("F\nS\n"));
    ASSERT_TRUE(t.wait_output(PAUSE_PROMPT, WAIT_MS)) << t.out();
    bool raw = false; // no event tells it: looked at often
    for (int i = 0; i < 200 && !raw; ++i, usleep(10000))
        raw = !line_mode();
    ASSERT_TRUE(raw) << "the pause did not take the terminal";
    const std::string display = x.name();
    x.kill_server();
    EXPECT_TRUE(t.wait_output("the connection to the display " + display + " was lost", WAIT_MS))
        << t.out();
    EXPECT_EQ(t.wait_exit(WAIT_MS), 0);
    EXPECT_TRUE(line_mode()) << "the terminal was left raw";
}

// With its standard output a pipe that nobody reads, the main thread blocks in a write while it
// holds stdout's lock; a close or a lost display still ends the run at once, with status 0.
class EndedWhileStdoutBlocks : public EditorWindow, public ::testing::WithParamInterface<How> {};

// The pipe behind the child's stdout, filled from our side until it takes no more.
bool fill_pipe(pid_t pid) {
    const int fd = open(("/proc/" + std::to_string(pid) + "/fd/1").c_str(), O_WRONLY | O_NONBLOCK);
    if (fd < 0) return false;
    const std::string filler(4096, '.');
    while (write(fd, filler.data(), filler.size()) > 0) {
    }
    const bool full = errno == EAGAIN;
    close(fd);
    return full;
}

// Whether the thread is in a write to descriptor 1 now, as /proc tells it.
bool writing_stdout(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/syscall");
    std::string number, fd;
    return f >> number >> fd && number == std::to_string(SYS_write) && fd == "0x1";
}

// Until the process has ended, without reading its pipes (that would let the write go on).
bool ended_within(pid_t pid, int timeout_ms) {
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0) return false;
    pollfd p{pidfd, POLLIN, 0};
    const bool ended = poll(&p, 1, timeout_ms) == 1;
    close(pidfd);
    return ended;
}

TEST_P(EndedWhileStdoutBlocks, EndsAtOnceWithStatusZero) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(fill_pipe(app->pid()));
    ASSERT_TRUE(app->write("I\n")); // its answer, the type prompt, has nowhere to go
    bool blocked = false;           // no event tells it: looked at until it shows
    for (int i = 0; i < 500 && !blocked; ++i, usleep(10000))
        blocked = writing_stdout(app->pid());
    ASSERT_TRUE(blocked) << "the main thread never blocked writing to stdout";
    if (GetParam() == WINDOW_CLOSED)
        x->close_request(win);
    else
        x->kill_server();
    EXPECT_TRUE(ended_within(app->pid(), WAIT_MS)) << "the run did not end while stdout blocked";
    EXPECT_EQ(app->wait_exit(WAIT_MS), 0);
    if (GetParam() == DISPLAY_LOST) {
        EXPECT_NE(app->err().find("was lost\n"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, EndedWhileStdoutBlocks,
                         ::testing::Values(WINDOW_CLOSED, DISPLAY_LOST), [](const auto& info) {
                             return std::string(info.param == WINDOW_CLOSED ? "WindowClosed"
                                                                            : "DisplayLost");
                         });

// A terminal whose output is stopped blocks the next text in the main thread's write; a close or
// a lost display still ends the run at once. Ctrl+S at the console is a key while the run goes
// on, so the output is stopped from outside, as another program on that terminal could.
TEST(EndedWhileTheTerminalIsStopped, EndsAtOnceWithStatusZero) {
    for (How how : {WINDOW_CLOSED, DISPLAY_LOST}) {
        SCOPED_TRACE(how == WINDOW_CLOSED ? "window closed" : "display lost");
        TempDir dir;
        XServer x;
        write_file(dir.file("editor-cfg.txt"), CONFIG);
        Child t(VELMORA_BIN, dir.path,
                {x.env(), "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", LEAK_SUPPRESSIONS}, {},
                Streams::terminal);
        ASSERT_TRUE(t.wait_output(PROMPT, 10000)) << t.out();
        const Window w = x.find_window(WINDOW_TITLE, WAIT_MS);
        ASSERT_NE(w, 0u);
        const int terminal =
            open(("/proc/" + std::to_string(t.pid()) + "/fd/0").c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(terminal, 0);
        ASSERT_EQ(tcflow(terminal, TCOOFF), 0);
        ASSERT_TRUE(t.write("I\n")); // a command whose answer cannot be shown
        bool blocked = false;        // no event tells it: looked at until it shows
        for (int i = 0; i < 500 && !blocked; ++i, usleep(10000))
            blocked = writing_stdout(t.pid());
        ASSERT_TRUE(blocked) << "the main thread never blocked writing to the terminal";
        if (how == WINDOW_CLOSED)
            x.close_request(w);
        else
            x.kill_server();
        EXPECT_TRUE(ended_within(t.pid(), WAIT_MS)) << "the run waited for the output to go on";
        tcflow(terminal, TCOON); // so that a run that did not end can be ended
        close(terminal);
        EXPECT_EQ(t.wait_exit(WAIT_MS), 0);
    }
}

// A display lost while the window opens is an early end too, at every step of the opening: the
// window thread is parked at a chosen call, the server killed, then the thread let go.
class LostWhileOpening : public ::testing::TestWithParam<const char*> {};

TEST_P(LostWhileOpening, EndsWithStatusZeroAndItsLine) {
    TempDir dir, fifos;
    XServer x;
    write_file(dir.file("editor-cfg.txt"), CONFIG);
    FaultPoint fault(fifos.path, GetParam());
    std::vector<std::string> env = {x.env(), "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                                    LEAK_SUPPRESSIONS};
    for (const std::string& e : fault.env())
        env.push_back(e);
    Child app(VELMORA_BIN, dir.path, env);
    ASSERT_TRUE(fault.wait_parked(10000)) << app.out() << app.err();
    const std::string display = x.name();
    x.kill_server();
    fault.release();
    EXPECT_EQ(app.wait_exit(WAIT_MS), 0) << app.err();
    EXPECT_EQ(app.err(), "velmora: the connection to the display " + display + " was lost\n");
    EXPECT_EQ(app.out(), START);
}

INSTANTIATE_TEST_SUITE_P(Steps, LostWhileOpening,
                         ::testing::Values("XOpenDisplay:1:park-after", "XCreateWindow:1:park",
                                           "XCreateWindow:1:park-after", "XGetInputFocus:1:park"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace_if(
                                 name.begin(), name.end(), [](char c) { return !std::isalnum(c); },
                                 '_');
                             return name;
                         });

} // namespace
