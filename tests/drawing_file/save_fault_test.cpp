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
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "sys/temporary_names.h"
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
    if (path == IN_PLACE) {
        ASSERT_EQ(link(dir.file("desenho.txt").c_str(), dir.file("other-link").c_str()), 0);
    }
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
    EXPECT_EQ(probe.out(), "[saved]\n");
}

// A SIGKILL cannot be caught. What it leaves (a temporary whose name carries the killed run's
// process number; in place, a backup of the old drawing) keeps the old drawing or the new one
// whole, and the next save in the directory clears it.
struct Killed {
    const char* what;
    Path path;
    const char* step;
    bool backup_holds_old; // desenho.txt itself may be torn: desenho.txt~ has the old drawing
};

void PrintTo(const Killed& c, std::ostream* os) {
    *os << c.what << " (" << PATH_NAMES[c.path] << ")";
}

class SaveKilled : public ::testing::TestWithParam<Killed> {};

// Longer than the new drawing, so that a write in place cut short leaves a torn file.
std::string long_old() {
    std::string s;
    for (int i = 0; i < 2 * RECORDS; ++i)
        s += "C 1 2 3 4\n";
    return s;
}

TEST_P(SaveKilled, TheOldOrNewDrawingIsWholeAndTheNextSaveClearsWhatWasLeft) {
    const Killed& c = GetParam();
    TempDir dir, fifos;
    if (c.path == UNNAMED && !has_unnamed_files(dir.path))
        GTEST_SKIP() << "no unnamed files on the filesystem of " << dir.path;
    const std::string old = long_old();
    write_file(dir.file("desenho.txt"), old);
    if (c.path == IN_PLACE)
        ASSERT_EQ(link(dir.file("desenho.txt").c_str(), dir.file("other-link").c_str()), 0);
    {
        FaultPoint fault(fifos.path, with_path(c.path, c.step));
        Child probe(SAVE_PROBE_BIN, dir.path, fault.env(), {std::to_string(RECORDS)});
        std::string note;
        ASSERT_TRUE(fault.wait_parked(20000, &note)) << probe.err();
        kill(probe.pid(), SIGKILL);
        ASSERT_EQ(probe.wait_exit(20000), 128 + SIGKILL);
        // Whatever is left beside the drawing is the killed run's own.
        for (const std::string& name : names_in(dir.path)) {
            if (name == "desenho.txt" || name == "other-link" || name == "desenho.txt~") continue;
            EXPECT_EQ(maker_of(name), probe.pid()) << name << " left, parked at " << note;
        }
        const bool new_whole = read_file(dir.file("desenho.txt")) == new_drawing();
        bool old_whole = false;
        for (const std::string& name : names_in(dir.path))
            old_whole = old_whole || read_file(dir.file(name)) == old;
        EXPECT_TRUE(new_whole || old_whole) << "neither drawing is whole, parked at " << note;
        if (c.backup_holds_old) {
            EXPECT_TRUE(read_file(dir.file("desenho.txt~")) == old) << "parked at " << note;
        }
    }
    Child again(SAVE_PROBE_BIN, dir.path, {}, {std::to_string(RECORDS)});
    again.close_input();
    EXPECT_EQ(again.wait_exit(20000), RETURNED) << again.err();
    EXPECT_EQ(names_in(dir.path), expected_names(c.path));
    EXPECT_TRUE(read_file(dir.file("desenho.txt")) == new_drawing());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SaveKilled,
    ::testing::Values(
        Killed{"BetweenTheLinkAndTheRename", UNNAMED, "linkat:1:park-after", false},
        Killed{"InTheRename", UNNAMED, "rename:1:park", false},
        Killed{"RightAfterTheNamedFileIsMade", NAMED, "open_excl:1:park-after", false},
        Killed{"InTheNamedSync", NAMED, "fsync:1:park", false},
        Killed{"InTheNamedRename", NAMED, "rename:1:park", false},
        Killed{"RightAfterTheBackupIsMade", IN_PLACE, "open_excl:1:park-after", false},
        Killed{"InTheBackupsWrite", IN_PLACE, "pwrite:1:park-after", false},
        Killed{"InTheBackupsSync", IN_PLACE, "fsync:1:park", false},
        Killed{"RightAfterTheBackupIsNamed", IN_PLACE, "linkat:1:park-after", false},
        Killed{"InTheDirectorySyncBeforeTheWrite", IN_PLACE, "fsync:2:park", true},
        Killed{"InTheMidstOfTheWriteInPlace", IN_PLACE, "pwrite:2:park-after", true},
        Killed{"BeforeTheTornFileIsCut", IN_PLACE, "ftruncate:1:park", true},
        Killed{"InTheSyncOfTheWriteInPlace", IN_PLACE, "fsync:3:park", true},
        Killed{"AsTheBackupIsRemoved", IN_PLACE, "unlink:1:park-after", false},
        Killed{"InTheLastDirectorySync", IN_PLACE, "fsync:4:park", false}),
    [](const auto& info) {
        return std::string(info.param.what) + (info.param.path == NAMED      ? "_Named"
                                               : info.param.path == IN_PLACE ? "_InPlace"
                                                                             : "");
    });

// A killed write in place leaves a torn file and the backup; a run that takes the backup over and
// then ends early (a closed window) before its own write keeps it, and the next save clears it.
TEST(SaveKilledInPlace, ATakenOverBackupOutlivesAnEarlyEnd) {
    TempDir dir, fifos;
    const std::string old = long_old();
    write_file(dir.file("desenho.txt"), old);
    ASSERT_EQ(link(dir.file("desenho.txt").c_str(), dir.file("other-link").c_str()), 0);
    {
        FaultPoint fault(fifos.path, "pwrite:2:park-after");
        Child probe(SAVE_PROBE_BIN, dir.path, fault.env(), {std::to_string(RECORDS)});
        ASSERT_TRUE(fault.wait_parked(20000)) << probe.err();
        kill(probe.pid(), SIGKILL);
        ASSERT_EQ(probe.wait_exit(20000), 128 + SIGKILL);
    }
    ASSERT_TRUE(read_file(dir.file("desenho.txt")) != old) << "the write was not cut";
    {
        FaultPoint fault(fifos.path, "fsync:1:park"); // the backup taken over, before the write
        const std::string quit = fifos.file("quit");
        ASSERT_EQ(mkfifo(quit.c_str(), 0600), 0);
        Child probe(SAVE_PROBE_BIN, dir.path, fault.env(), {std::to_string(RECORDS), quit});
        ASSERT_TRUE(fault.wait_parked(20000)) << probe.err();
        const int fd = open(quit.c_str(), O_WRONLY);
        ASSERT_EQ(write(fd, "q", 1), 1);
        close(fd);
        EXPECT_EQ(probe.wait_exit(20000), 0);
    }
    EXPECT_TRUE(read_file(dir.file("desenho.txt~")) == old) << "the backup went";
    Child again(SAVE_PROBE_BIN, dir.path, {}, {std::to_string(RECORDS)});
    again.close_input();
    EXPECT_EQ(again.wait_exit(20000), RETURNED) << again.err();
    EXPECT_EQ(names_in(dir.path), expected_names(IN_PLACE));
    EXPECT_TRUE(read_file(dir.file("desenho.txt")) == new_drawing());
}

// The next save removes the temporaries of runs that have ended, and only those: a live run's
// (parked in its save here) and names that only look alike stay.
TEST(SaveLeftovers, OnlyTemporariesWhoseMakerHasEndedAreRemoved) {
    TempDir dir, fifos;
    write_file(dir.file("desenho.txt"), OLD);
    const pid_t ended = [] {
        const pid_t pid = fork();
        if (pid == 0) _exit(0);
        waitpid(pid, nullptr, 0);
        return pid;
    }();
    const std::string dead = std::to_string(ended);
    const std::vector<std::string> ended_ones = {"desenho.txt.tmp-" + dead + "-aB3dE9",
                                                 "desenho.png.tmp-" + dead + "-Zz0099"};
    const std::vector<std::string> lookalikes = {
        "desenho.txt.tmp-notes", "notes.tmp-" + dead + "-abc",
        "desenho.txt.tmp-0" + dead + "-abcdef", ".tmp-" + dead + "-abcdef"};
    for (const std::string& n : ended_ones)
        write_file(dir.file(n), "left by a killed run");
    for (const std::string& n : lookalikes)
        write_file(dir.file(n), "the user's");

    FaultPoint fault(fifos.path, with_path(NAMED, "fsync:1:park"));
    Child live(SAVE_PROBE_BIN, dir.path, fault.env(), {"10"});
    ASSERT_TRUE(fault.wait_parked(20000)) << live.err();
    std::vector<std::string> lives;
    for (const std::string& n : names_in(dir.path))
        if (maker_of(n) == live.pid()) lives.push_back(n);
    ASSERT_EQ(lives.size(), 1u);

    Child other(SAVE_PROBE_BIN, dir.path, {}, {std::to_string(RECORDS)});
    other.close_input();
    EXPECT_EQ(other.wait_exit(20000), RETURNED) << other.err();
    std::vector<std::string> expected = lookalikes;
    expected.push_back("desenho.txt");
    expected.push_back(lives[0]);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(dir.path), expected);

    fault.release();
    EXPECT_EQ(live.wait_exit(20000), RETURNED) << live.err();
    expected.erase(std::find(expected.begin(), expected.end(), lives[0]));
    EXPECT_EQ(names_in(dir.path), expected);
    for (const std::string& n : lookalikes)
        EXPECT_EQ(read_file(dir.file(n)), "the user's");
}

} // namespace
