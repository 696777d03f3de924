// Both saves on the file systems users save to: a tmpfs (unnamed files, links, modes) and a FAT
// one (none of the three, as on USB sticks and SD cards), with the same outcome on each.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "sys/safe_file.h"
#include "tests/support/test_support.h"
#include "tests/support/vfat.h"

namespace {

constexpr int RETURNED = 42; // the save probe's status when the save came back
const std::string OLD = "C 1 2 3 4\n";

std::string drawing(int records) {
    std::string s;
    for (int i = 0; i < records; ++i)
        s += "R 100 200 300 400 15\n";
    return s;
}

// A process number that no process has: a child that has ended and been waited for.
pid_t ended_pid() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

// A fresh directory on the file system under test, emptied again at the end.
struct Place {
    std::string dir;
    explicit Place(const std::string& root) {
        std::string t = root + "/velmora-XXXXXX";
        if (mkdtemp(t.data())) dir = t;
    }
    ~Place() {
        for (const std::string& n : names_in(dir))
            unlink((dir + "/" + n).c_str());
        rmdir(dir.c_str());
    }
    std::string file(const std::string& n) const { return dir + "/" + n; }
};

enum Fs { TMPFS, VFAT };

class OnEachFileSystem : public ::testing::TestWithParam<Fs> {
  protected:
    void SetUp() override {
        if (GetParam() == TMPFS) {
            if (!on_tmpfs("/dev/shm")) GTEST_SKIP() << "/dev/shm is not a tmpfs here";
            root = "/dev/shm";
        } else {
            vfat = std::make_unique<VfatMount>();
            if (!vfat->ok())
                GTEST_SKIP() << "no FAT file system can be mounted: " << vfat->why_not();
            root = vfat->path();
        }
    }
    std::unique_ptr<VfatMount> vfat;
    std::string root;
};

TEST_P(OnEachFileSystem, TheDrawingFileIsSavedWithOrWithoutAnOldOne) {
    for (bool old : {false, true}) {
        SCOPED_TRACE(old ? "over an old drawing" : "a new drawing");
        Place p(root);
        ASSERT_FALSE(p.dir.empty());
        if (old) write_file(p.file("desenho.txt"), OLD);
        Child probe(SAVE_PROBE_BIN, p.dir, {}, {"300"});
        probe.close_input();
        EXPECT_EQ(probe.wait_exit(20000), RETURNED) << probe.out();
        EXPECT_EQ(probe.out(), "[saved]\n");
        EXPECT_EQ(names_in(p.dir), std::vector<std::string>{"desenho.txt"});
        EXPECT_TRUE(read_file(p.file("desenho.txt")) == drawing(300));
    }
}

TEST_P(OnEachFileSystem, APictureTakesTheFirstFreeNameAndReplacesNone) {
    Place p(root);
    ASSERT_FALSE(p.dir.empty());
    write_file(p.file("desenho-2.png"), "the user's");
    const NameSeries series{p.dir, "desenho", ".png"};
    std::vector<std::string> taken;
    for (int i = 0; i < 2; ++i) {
        std::string name, why;
        EXPECT_EQ(create_in_series(series, "picture " + std::to_string(i), &name, &why),
                  WriteOutcome::written)
            << why;
        taken.push_back(name);
    }
    EXPECT_EQ(taken, (std::vector<std::string>{"desenho.png", "desenho-3.png"}));
    EXPECT_EQ(read_file(p.file("desenho.png")), "picture 0");
    EXPECT_EQ(read_file(p.file("desenho-2.png")), "the user's");
    EXPECT_EQ(read_file(p.file("desenho-3.png")), "picture 1");
    EXPECT_EQ(names_in(p.dir),
              (std::vector<std::string>{"desenho-2.png", "desenho-3.png", "desenho.png"}));
}

TEST_P(OnEachFileSystem, AKilledSavesTemporaryGoesAtTheNextSave) {
    Place p(root);
    ASSERT_FALSE(p.dir.empty());
    write_file(p.file("desenho.txt"), OLD);
    write_file(p.file("desenho.txt.tmp-" + std::to_string(ended_pid()) + "-aB3dE9"), "half");
    std::string why;
    EXPECT_EQ(replace_file(p.file("desenho.txt"), drawing(2), &why), WriteOutcome::written) << why;
    EXPECT_EQ(names_in(p.dir), std::vector<std::string>{"desenho.txt"});
    EXPECT_EQ(read_file(p.file("desenho.txt")), drawing(2));
}

INSTANTIATE_TEST_SUITE_P(Saves, OnEachFileSystem, ::testing::Values(TMPFS, VFAT),
                         [](const auto& info) {
                             return std::string(info.param == TMPFS ? "Tmpfs" : "Vfat");
                         });

} // namespace
