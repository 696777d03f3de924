// The configuration reader over a table of file contents, in a directory of the test's own.
#include "run/config.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/capture.h"
#include "tests/support/console_texts.h"
#include "tests/support/test_support.h"

namespace {

// Targets start at values no file gives, so "unchanged" is visible.
constexpr int MAX0 = 11111, CF0 = 77, CP0 = 88;

int open_fds() {
    int n = 0;
    DIR* d = opendir("/proc/self/fd");
    while (readdir(d))
        ++n;
    closedir(d);
    return n;
}

class ConfigFile : public testing::Test {
  protected:
    TempDir dir;
    std::string old_cwd;
    int maxp = MAX0, corf = CF0, corp = CP0;

    void SetUp() override {
        char buf[4096];
        old_cwd = getcwd(buf, sizeof buf);
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(old_cwd.c_str()), 0); }

    int read_config(const std::string* content) {
        if (content) write_file("editor-cfg.txt", *content);
        CapturedStdout captured;
        int r = le_arqcfg(&maxp, &corf, &corp);
        output = captured.take();
        return r;
    }
    std::string output;
};

struct Case {
    std::string content;
    int result, maxp, corf, corp;
};

class ConfigCases : public ConfigFile, public testing::WithParamInterface<Case> {};

TEST_P(ConfigCases, ReadsThreePairs) {
    const Case& c = GetParam();
    std::string content = c.content;
    int fds = open_fds();
    EXPECT_EQ(read_config(&content), c.result);
    EXPECT_EQ(maxp, c.maxp);
    EXPECT_EQ(corf, c.corf);
    EXPECT_EQ(corp, c.corp);
    EXPECT_EQ(output, "") << "the reader is silent once the file opened";
    EXPECT_EQ(open_fds(), fds) << "the file is closed before the result";
}

INSTANTIATE_TEST_SUITE_P(
    Config, ConfigCases,
    testing::Values(
        Case{"$MAXPRIM 100\n$CORFUNDO 0\n$CORPRIM 15\n", 1, 100, 0, 15},
        Case{"$MAXPRIM 100\r\n$CORFUNDO 0\r\n$CORPRIM 15\r\n", 1, 100, 0, 15},
        Case{"$CORPRIM 15 $MAXPRIM 100 $CORFUNDO 0", 1, 100, 0, 15},
        Case{"\t$CORFUNDO\n\n 9 $MAXPRIM\r\n-3\n$CORPRIM\t\t200", 1, -3, 9, 200},
        Case{"", 0, MAX0, CF0, CP0}, Case{" \n\r\n\t ", 0, MAX0, CF0, CP0},
        // The end of the file repeats the previous pair.
        Case{"$MAXPRIM 10\n$CORFUNDO 3\n", 0, 10, 3, CP0},
        // A keyword without a number takes the previous number.
        Case{"$MAXPRIM 10\n$CORFUNDO 3\n$CORPRIM", 1, 10, 3, 3},
        Case{"$MAXPRIM 10 $CORPRIM $CORFUNDO 4", 1, 10, 4, 10},
        // ... and 0 when there is no previous number.
        Case{"$CORPRIM\n", 0, MAX0, CF0, 0},
        Case{"$MAXPRIM 10\n$CORFUNDO 256\n$CORPRIM 2\n", 1, 10, CF0, 2},
        Case{"$MAXPRIM 10\n$CORFUNDO 0\n$CORPRIM -1\n", 1, 10, 0, CP0},
        Case{"$MAXPRIM 10\n$CORFUNDO 255\n$CORPRIM 0\n", 1, 10, 255, 0},
        Case{"$MAXPRIM -5 $CORFUNDO 1 $CORPRIM 1", 1, -5, 1, 1},
        Case{"$maxprim 10 $CORFUNDO 1 $CORPRIM 1", 0, MAX0, 1, 1},
        Case{"$MAXPRIM: 10 $CORFUNDO 1 $CORPRIM 1", 0, MAX0, 1, 1},
        Case{"$MAXPRIM=10 $CORFUNDO 1 $CORPRIM 1", 0, MAX0, 1, 1},
        Case{"$MAXPRIM 5 $MAXPRIM 6 $CORFUNDO 1 $CORPRIM 2", 0, 6, 1, CP0},
        Case{"$CORFUNDO 4 $CORFUNDO 300 $CORPRIM 2", 0, MAX0, 4, 2},
        Case{"$COR 3 $MAXPRIM 10 $CORFUNDO 0 $CORPRIM 15", 0, 10, 0, CP0},
        Case{"$MAXPRIM 1 $CORFUNDO 2 $CORPRIM 3 $MAXPRIM 9 lixo $$$", 1, 1, 2, 3},
        // Numbers beyond 32 bits are clamped, so a colour stays out of range.
        Case{"$MAXPRIM 99999999999 $CORFUNDO 4294967297 $CORPRIM -4294967295", 1, 2147483647, CF0,
             CP0},
        // A keyword is the whole token: a longer one, or one with a byte more, is not it.
        Case{"$MAXPRIMX 10 $CORFUNDO 1 $CORPRIM 1", 0, MAX0, 1, 1},
        Case{std::string("$MAXPRIM\0 10 $CORFUNDO 1 $CORPRIM 1", 35), 0, MAX0, 1, 1}),
    [](const auto& info) { return case_name(info.index, info.param.content); });

TEST_F(ConfigFile, MissingFileIsReportedAndChangesNothing) {
    EXPECT_EQ(read_config(nullptr), 0);
    EXPECT_EQ(output, CONFIG_UNREADABLE);
    EXPECT_EQ(maxp, MAX0);
    EXPECT_EQ(corf, CF0);
    EXPECT_EQ(corp, CP0);
}

TEST_F(ConfigFile, UnreadableFileOrDirectoryIsReportedLikeAMissingOne) {
    ASSERT_EQ(mkdir("editor-cfg.txt", 0755), 0);
    EXPECT_EQ(read_config(nullptr), 0);
    EXPECT_EQ(output, CONFIG_UNREADABLE);
    ASSERT_EQ(rmdir("editor-cfg.txt"), 0);
    if (geteuid() != 0) { // root reads whatever the mode says
        write_file("editor-cfg.txt", "$MAXPRIM 1 $CORFUNDO 1 $CORPRIM 1");
        chmod("editor-cfg.txt", 0);
        EXPECT_EQ(read_config(nullptr), 0);
        EXPECT_EQ(output, CONFIG_UNREADABLE);
    }
}

TEST_F(ConfigFile, AKeywordLongerThanItsHolderIsRefusedAndTheFileReadNoFurther) {
    // 29 characters fit; a longer token is refused as soon as it is seen not to fit, whatever
    // it begins with, and the reads left find the file ended: nothing after it counts.
    const std::string fits = std::string(29, 'K') + " 5 $MAXPRIM 3 $CORFUNDO 1 $CORPRIM 2";
    EXPECT_EQ(read_config(&fits), 0); // three reads: the 29 K's, $MAXPRIM, $CORFUNDO
    EXPECT_EQ(maxp, 3);
    EXPECT_EQ(corf, 1);
    maxp = MAX0, corf = CF0, corp = CP0;
    for (const std::string& first :
         {std::string(30, 'K'), "$MAXPRIM" + std::string(1 << 20, 'A')}) {
        const std::string content = first + " 5 $CORFUNDO 1 $CORPRIM 2";
        EXPECT_EQ(read_config(&content), 0);
        EXPECT_EQ(maxp, MAX0);
        EXPECT_EQ(corf, CF0);
        EXPECT_EQ(corp, CP0);
    }
    // Behind a keyword that was read, a refused one is taken as the file's end.
    const std::string after = "$MAXPRIM 7 $CORFUNDO 4 " + std::string(40, 'Z') + " $CORPRIM 2";
    EXPECT_EQ(read_config(&after), 0);
    EXPECT_EQ(maxp, 7);
    EXPECT_EQ(corf, 4);
    EXPECT_EQ(corp, CP0);
}

// A file that never ends (a link to /dev/zero: one endless token of NUL bytes) ends the reading
// as an incomplete file does, after a few bytes, instead of being read for ever.
TEST_F(ConfigFile, AnEndlessFileIsReadAsAnIncompleteOne) {
    ASSERT_EQ(symlink("/dev/zero", "editor-cfg.txt"), 0);
    EXPECT_EQ(read_config(nullptr), 0);
    EXPECT_EQ(output, "");
    EXPECT_EQ(maxp, MAX0);
    EXPECT_EQ(corf, CF0);
    EXPECT_EQ(corp, CP0);
}

} // namespace
