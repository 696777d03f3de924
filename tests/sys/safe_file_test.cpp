// The safe file writer's new file in a series: the content whole under the first free name,
// nothing left beside it, the mode the umask gives, one name per saver; and, with faults put
// at chosen steps of a probe, no name showing the content before it is whole and nothing left
// by an early end. Replacing a file is tested through the drawing file's save.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "sys/safe_file.h"
#include "tests/support/fault_point.h"
#include "tests/support/test_support.h"

namespace {

std::set<std::string> name_set(const std::string& dir) {
    const std::vector<std::string> names = names_in(dir);
    return {names.begin(), names.end()};
}

// Both ways of writing unseen: an unnamed file, and one under a temporary name.
class NewFileTest : public ::testing::TestWithParam<Unseen> {
  protected:
    TempDir dir;

    WriteOutcome create(const std::string& content, std::string* name, std::string* why) {
        return create_in_series({dir.path, "desenho", ".png"}, content, name, why, GetParam());
    }
};

TEST_P(NewFileTest, TheContentIsUnderTheFirstFreeNameAndNothingBesideIt) {
    std::string name, why;
    ASSERT_EQ(create("whole content", &name, &why), WriteOutcome::written) << why;
    EXPECT_EQ(name, "desenho.png");
    write_file(dir.file("desenho-3.png"), "kept");
    ASSERT_EQ(create("second", &name, &why), WriteOutcome::written) << why;
    EXPECT_EQ(name, "desenho-2.png");
    ASSERT_EQ(create("third", &name, &why), WriteOutcome::written) << why;
    EXPECT_EQ(name, "desenho-4.png");
    EXPECT_EQ(name_set(dir.path), (std::set<std::string>{"desenho.png", "desenho-2.png",
                                                         "desenho-3.png", "desenho-4.png"}));
    EXPECT_EQ(read_file(dir.file("desenho.png")), "whole content");
    EXPECT_EQ(read_file(dir.file("desenho-3.png")), "kept");
}

// The file gets what creating it afresh would give: 0666 less the umask (set in a child).
TEST_P(NewFileTest, TheFileHasTheModeTheUmaskGives) {
    Child saver(
        [&] {
            umask(027);
            std::string name, why;
            return create("content", &name, &why) == WriteOutcome::written ? 0 : 3;
        },
        dir.path);
    ASSERT_EQ(saver.wait_exit(10000), 0);
    struct stat st {};
    ASSERT_EQ(stat(dir.file("desenho.png").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Savers at the same time never take one name twice: each file keeps its own content.
TEST_P(NewFileTest, SaversAtOnceGetOneNameEach) {
    constexpr int THREADS = 6, EACH = 5;
    std::vector<std::thread> savers;
    std::vector<std::string> failures(THREADS);
    for (int t = 0; t < THREADS; ++t)
        savers.emplace_back([&, t] {
            for (int i = 0; i < EACH; ++i) {
                std::string name, why;
                const std::string content = std::to_string(t) + "." + std::to_string(i);
                if (create(content, &name, &why) != WriteOutcome::written) failures[t] = why;
            }
        });
    for (std::thread& s : savers)
        s.join();
    for (const std::string& f : failures)
        EXPECT_EQ(f, "");
    std::set<std::string> expected_names, expected_contents, contents;
    for (int n = 1; n <= THREADS * EACH; ++n)
        expected_names.insert(n == 1 ? "desenho.png" : "desenho-" + std::to_string(n) + ".png");
    for (int t = 0; t < THREADS; ++t)
        for (int i = 0; i < EACH; ++i)
            expected_contents.insert(std::to_string(t) + "." + std::to_string(i));
    EXPECT_EQ(name_set(dir.path), expected_names);
    for (const std::string& n : name_set(dir.path))
        contents.insert(read_file(dir.file(n)));
    EXPECT_EQ(contents, expected_contents) << "a save was lost or replaced";
}

INSTANTIATE_TEST_SUITE_P(Ways, NewFileTest, ::testing::Values(Unseen::unnamed_first, Unseen::named),
                         [](const auto& info) {
                             return info.param == Unseen::named ? "TemporaryName" : "Unnamed";
                         });

// How the probe's save, parked before its file is synced, is ended.
enum class End { released, exit, early_end };

struct Parked {
    const char* what;
    bool named; // the filesystem has no unnamed files, as the fault makes it seem
    End end;
};

void PrintTo(const Parked& c, std::ostream* os) {
    *os << c.what;
}

class NewFileParked : public ::testing::TestWithParam<Parked> {};

TEST_P(NewFileParked, NoNameShowsTheContentUntilItIsWholeAndAnEarlyEndLeavesNothing) {
    const Parked& c = GetParam();
    TempDir dir, fifos;
    FaultPoint fault(fifos.path,
                     c.named ? "open_tmpfile:1:EOPNOTSUPP,fsync:1:park" : "fsync:1:park");
    const std::string quit = fifos.file("quit");
    ASSERT_EQ(mkfifo(quit.c_str(), 0600), 0);
    Child probe(NEW_FILE_PROBE_BIN, dir.path, fault.env(), {quit});
    ASSERT_TRUE(fault.wait_parked(20000)) << probe.err();
    for (const std::string& n : name_set(dir.path))
        EXPECT_EQ(n.rfind("desenho.png.tmp-", 0), 0u) << n << " shows before the sync";
    EXPECT_EQ(name_set(dir.path).size(), c.named ? 1u : 0u);

    if (c.end == End::released) {
        fault.release();
        EXPECT_EQ(probe.wait_exit(20000), 42) << probe.out() << probe.err();
        EXPECT_EQ(name_set(dir.path), std::set<std::string>{"desenho.png"});
        EXPECT_EQ(read_file(dir.file("desenho.png")), "whole content");
        struct stat st {};
        ASSERT_EQ(stat(dir.file("desenho.png").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u) << "0666 less the probe's umask 027";
        return;
    }
    const int fd = open(quit.c_str(), O_WRONLY);
    ASSERT_EQ(write(fd, c.end == End::exit ? "e" : "q", 1), 1);
    close(fd);
    EXPECT_EQ(probe.wait_exit(20000), 0) << probe.err();
    EXPECT_EQ(name_set(dir.path), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Steps, NewFileParked,
                         ::testing::Values(Parked{"UnnamedReleased", false, End::released},
                                           Parked{"UnnamedExit", false, End::exit},
                                           Parked{"UnnamedEarlyEnd", false, End::early_end},
                                           Parked{"NamedReleased", true, End::released},
                                           Parked{"NamedExit", true, End::exit},
                                           Parked{"NamedEarlyEnd", true, End::early_end}),
                         [](const auto& info) { return std::string(info.param.what); });

} // namespace
