// The program as a whole process in a directory of its own: transcripts and exit statuses
// of the runs that end before any window opens.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/console_texts.h"
#include "tests/support/test_support.h"
#include "tests/support/thread_sleeps.h"

namespace {

const std::string OPENING = BANNER + READING_CONFIG;
const std::string ABORT = ABORTING + PAUSE;
const std::string OLD_DRAWING = "L 1 2 3 4 5\nC 10 10 3 4\n";

struct AbortCase {
    const char* name;
    const char* config; // nullptr: no file
    std::string after_start;
};

class AbortPath : public testing::TestWithParam<AbortCase> {};

TEST_P(AbortPath, EndsWithStatusZeroAndLeavesTheDrawingAlone) {
    const AbortCase& c = GetParam();
    TempDir dir;
    if (c.config) write_file(dir.file("editor-cfg.txt"), c.config);
    write_file(dir.file("desenho.txt"), OLD_DRAWING);
    // No display: if a window were attempted, it could not open.
    RunResult r = run_program(VELMORA_BIN, dir.path, "\n", bare_env());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, OPENING + c.after_start);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(dir.file("desenho.txt")), OLD_DRAWING);
}

INSTANTIATE_TEST_SUITE_P(
    Run, AbortPath,
    testing::Values(AbortCase{"MissingFile", nullptr, CONFIG_UNREADABLE + ABORT},
                    AbortCase{"IncompleteFile", "$MAXPRIM 10\n$CORFUNDO 3\n", ABORT},
                    AbortCase{"UnknownKeyword", "$COR 3 $MAXPRIM 10 $CORFUNDO 0 $CORPRIM 15",
                              ABORT},
                    AbortCase{"NegativeCapacity", "$MAXPRIM -5\n$CORFUNDO 0\n$CORPRIM 15\n",
                              capacity_line(-5) + BAD_CAPACITY + ABORT}),
    [](const testing::TestParamInfo<AbortCase>& i) { return std::string(i.param.name); });

TEST(Run, ATableThatCannotBeAllocatedIsRefused) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
#endif
    TempDir dir;
    write_file(dir.file("editor-cfg.txt"), "$MAXPRIM 2147483647\n$CORFUNDO 0\n$CORPRIM 15\n");
    write_file(dir.file("run.sh"), "ulimit -v 400000; exec \"$1\"\n");
    Child run("/bin/sh", dir.path, bare_env(), {"run.sh", VELMORA_BIN});
    run.close_input();
    EXPECT_EQ(run.wait_exit(20000), 0);
    EXPECT_EQ(run.out(), OPENING + capacity_line(2147483647) + NO_MEMORY + ABORT);
}

TEST(Run, ArgumentsAreIgnored) {
    TempDir dir;
    Child run(VELMORA_BIN, dir.path, bare_env(), {"--help", "editor-cfg.txt", "-x"});
    run.close_input();
    EXPECT_EQ(run.wait_exit(20000), 0);
    EXPECT_EQ(run.out(), OPENING + CONFIG_UNREADABLE + ABORT);
}

TEST(Run, AbortPauseWaitsForAFreshLine) {
    TempDir dir;
    Child run(VELMORA_BIN, dir.path, bare_env());
    ASSERT_TRUE(run.wait_output(PAUSE_PROMPT, 20000));
    // Asleep after the prompt: in the pause's wait, since a pause that returned ends the run.
    EXPECT_TRUE(await_asleep(run.pid(), run.pid())) << "the pause did not wait";
    run.write("\n");
    EXPECT_EQ(run.wait_exit(20000), 0);
}

// Each text is on the console before the next step begins, on a pipe as on a terminal: the
// banner shows while the configuration reader still waits on a FIFO that nobody writes yet.
TEST(Run, TheBannerShowsOnAPipeWhileTheConfigurationIsRead) {
    TempDir dir;
    const std::string fifo = dir.file("editor-cfg.txt");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Child run(VELMORA_BIN, dir.path, {"DISPLAY", "WAYLAND_DISPLAY"});
    EXPECT_TRUE(run.wait_output(OPENING, 20000)) << "seen: " << run.out();
    // Its reader opens the FIFO; ours lets that go on, and an empty configuration ends the run.
    const int fd = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    close(fd);
    run.close_input();
    EXPECT_EQ(run.wait_exit(20000), 0);
    EXPECT_EQ(run.out(), OPENING + ABORT);
}

// A configuration that never ends (a link to /dev/zero) aborts the run as an incomplete one does.
TEST(Run, AnEndlessConfigurationAbortsTheRun) {
    TempDir dir;
    ASSERT_EQ(symlink("/dev/zero", dir.file("editor-cfg.txt").c_str()), 0);
    RunResult r = run_program(VELMORA_BIN, dir.path, "\n", {"DISPLAY", "WAYLAND_DISPLAY"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, OPENING + ABORT);
}

} // namespace
