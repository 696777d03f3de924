// The save under faults placed at chosen steps: an early end (a thread ending the process, as a
// closed window or a lost display does; a signal; SIGKILL) or a failing write leaves the old
// drawing or the whole new one at desenho.txt, and nothing else beside it.
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/support/console_texts.h"
#include "tests/support/fault_point.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr int RECORDS = 20000;
constexpr int RETURNED = 42; // the probe's status when the save came back
const std::string OLD = "C 1 2 3 4\n";

std::string new_drawing() {
    std::string s;
    for (int i = 0; i < RECORDS; ++i)
        s += "R 100 200 300 400 15\n";
    return s;
}

// How the file is saved: through an unnamed file, through a named one where the filesystem has
// no unnamed files, or in place (here because desenho.txt has a second link).
enum Path { UNNAMED, NAMED, IN_PLACE };
const char* const PATH_NAMES[] = {"unnamed", "named", "in place"};

// Whether the filesystem under dir has unnamed files at all; the steps of that path need them.
bool has_unnamed_files(const std::string& dir) {
    const int fd = open(dir.c_str(), O_TMPFILE | O_RDWR, 0600);
    if (fd < 0) return false;
    close(fd);
    return true;
}

void arrange(const TempDir& dir, Path path) {
    write_file(dir.file("desenho.txt"), OLD);
    if (path == IN_PLACE) link(dir.file("desenho.txt").c_str(), dir.file("other-link").c_str());
}

std::string with_path(Path path, const std::string& spec) {
    return path == NAMED ? "open_tmpfile:1:EOPNOTSUPP," + spec : spec;
}

std::vector<std::string> expected_names(Path path) {
    if (path == IN_PLACE) return {"desenho.txt", "other-link"};
    return {"desenho.txt"};
}

// How the process is ended while a thread is parked at the step.
enum End { QUIT_THREAD, KILL, TERM, INT, HUP, TERM_THEN_RELEASE };

struct EarlyEnd {
    const char* what;
    Path path;
    const char* step; // where the saving thread parks
    End end;
    bool whole_new; // else the old drawing
};

void PrintTo(const EarlyEnd& c, std::ostream* os) {
    *os << c.what << " (" << PATH_NAMES[c.path] << ")";
}

class SaveEndedEarly : public ::testing::TestWithParam<EarlyEnd> {};

TEST_P(SaveEndedEarly, LeavesTheOldOrTheWholeNewAndNothingElse) {
    const EarlyEnd& c = GetParam();
    TempDir dir, fifos;
    if (c.path == UNNAMED && !has_unnamed_files(dir.path))
        GTEST_SKIP() << "no unnamed files on the filesystem of " << dir.path;
    arrange(dir, c.path);
    FaultPoint fault(fifos.path, with_path(c.path, c.step));
    const std::string quit = fifos.file("quit");
    ASSERT_EQ(mkfifo(quit.c_str(), 0600), 0);
    std::vector<std::string> env = fault.env();
    Child probe(SAVE_PROBE_BIN, dir.path, env, {std::to_string(RECORDS), quit});
    std::string note;
    ASSERT_TRUE(fault.wait_parked(20000, &note)) << probe.err();

    int status = 0;
    switch (c.end) {
    case QUIT_THREAD: {
        const int fd = open(quit.c_str(), O_WRONLY);
        ASSERT_EQ(write(fd, "q", 1), 1);
        close(fd);
        status = 0;
        break;
    }
    case KILL:
        kill(probe.pid(), SIGKILL);
        status = 128 + SIGKILL;
        break;
    case TERM:
    case INT:
    case HUP: {
        const int sig = c.end == TERM ? SIGTERM : c.end == INT ? SIGINT : SIGHUP;
        kill(probe.pid(), sig);
        status = 128 + sig;
        break;
    }
    case TERM_THEN_RELEASE: // the signal waits for the step's end
        kill(probe.pid(), SIGTERM);
        fault.release();
        status = 128 + SIGTERM;
        break;
    }
    EXPECT_EQ(probe.wait_exit(20000), status) << "parked at " << note << probe.err();
    EXPECT_EQ(names_in(dir.path), expected_names(c.path));
    const std::string now = read_file(dir.file("desenho.txt"));
    EXPECT_TRUE(now == (c.whole_new ? new_drawing() : OLD))
        << now.size() << " bytes at desenho.txt, parked at " << note;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SaveEndedEarly,
    ::testing::Values(
        EarlyEnd{"QuitRightAfterTheUnnamedFileIsMade", UNNAMED, "open_tmpfile:1:park-after",
                 QUIT_THREAD, false},
        EarlyEnd{"KillRightAfterTheUnnamedFileIsMade", UNNAMED, "open_tmpfile:1:park-after", KILL,
                 false},
        EarlyEnd{"QuitBeforeTheSync", UNNAMED, "fsync:1:park", QUIT_THREAD, false},
        EarlyEnd{"KillBeforeTheSync", UNNAMED, "fsync:1:park", KILL, false},
        EarlyEnd{"TermBeforeTheSync", UNNAMED, "fsync:1:park", TERM, false},
        EarlyEnd{"TermWhileNamedWaitsForTheRename", UNNAMED, "linkat:1:park-after",
                 TERM_THEN_RELEASE, true},
        EarlyEnd{"KillRightAfterTheRename", UNNAMED, "rename:1:park-after", KILL, true},
        EarlyEnd{"QuitBeforeTheDirectorySync", UNNAMED, "fsync:2:park", QUIT_THREAD, true},
        EarlyEnd{"TermRightAfterTheNamedFileIsMade", NAMED, "open_excl:1:park-after",
                 TERM_THEN_RELEASE, false},
        EarlyEnd{"QuitBeforeTheNamedSync", NAMED, "fsync:1:park", QUIT_THREAD, false},
        EarlyEnd{"TermBeforeTheNamedSync", NAMED, "fsync:1:park", TERM, false},
        EarlyEnd{"IntBeforeTheNamedSync", NAMED, "fsync:1:park", INT, false},
        EarlyEnd{"HupBeforeTheNamedSync", NAMED, "fsync:1:park", HUP, false},
        EarlyEnd{"TermInTheMidstOfTheNamedRename", NAMED, "rename:1:park", TERM_THEN_RELEASE, true},
        EarlyEnd{"TermInTheMidstOfTheWriteInPlace", IN_PLACE, "pwrite:2:park-after",
                 TERM_THEN_RELEASE, true}),
    [](const auto& info) {
        return std::string(info.param.what) + (info.param.path == NAMED      ? "_Named"
                                               : info.param.path == IN_PLACE ? "_InPlace"
                                                                             : "");
    });

// A write or sync that fails (disk full, quota, an I/O error) is reported, and desenho.txt keeps
// the old drawing whichever way the save went.
TEST(SaveFaults, AFailingWriteOrSyncKeepsTheOldDrawing) {
    const char* const faults[] = {"pwrite:1:ENOSPC", "pwrite:1:EDQUOT", "pwrite:1:EIO",
                                  "fsync:1:EIO",     "ftruncate:1:EIO", "rename:1:EIO"};
    for (Path path : {UNNAMED, NAMED, IN_PLACE}) {
        for (const char* fault_spec : faults) {
            const bool applies =
                std::string(fault_spec).rfind(path == IN_PLACE ? "rename" : "ftruncate", 0) != 0;
            if (!applies) continue; // in place renames nothing, and a new file is not truncated
            SCOPED_TRACE(std::string(PATH_NAMES[path]) + ", " + fault_spec);
            TempDir dir, fifos;
            arrange(dir, path);
            FaultPoint fault(fifos.path, with_path(path, fault_spec));
            Child probe(SAVE_PROBE_BIN, dir.path, fault.env(), {std::to_string(RECORDS)});
            probe.close_input();
            EXPECT_EQ(probe.wait_exit(20000), 0) << probe.err();
            EXPECT_EQ(probe.out(), WRITE_ERROR + PAUSE);
            EXPECT_EQ(names_in(dir.path), expected_names(path));
            EXPECT_EQ(read_file(dir.file("desenho.txt")), OLD);
        }
    }
}

// After the rename the directory is synced, so that a power loss cannot bring the old name back.
TEST(SaveFaults, TheDirectoryIsSyncedAfterTheRename) {
    TempDir dir, fifos;
    if (!has_unnamed_files(dir.path)) GTEST_SKIP() << "no unnamed files on " << dir.path;
    arrange(dir, UNNAMED);
    FaultPoint fault(fifos.path, "fsync:2:park");
    Child probe(SAVE_PROBE_BIN, dir.path, fault.env(), {std::to_string(RECORDS)});
    std::string note;
    ASSERT_TRUE(fault.wait_parked(20000, &note)) << probe.err();
    EXPECT_EQ(note, "fsync dir\n");
    EXPECT_TRUE(read_file(dir.file("desenho.txt")) == new_drawing()) << "not yet renamed";
    fault.release();
    EXPECT_EQ(probe.wait_exit(20000), RETURNED);
    EXPECT_EQ(probe.out(), "[salvo]\n");
}

} // namespace
