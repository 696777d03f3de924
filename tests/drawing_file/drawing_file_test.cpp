// The drawing file: its lines, and a save that fails leaving the old file whole.
#include "drawing_file/salva_prim.h"
#include "run/run_globals.h"
#include "tests/support/console_texts.h"
#include "tests/support/test_support.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int RETURNED = 42; // the child's status when salva_prim came back

// The worked example: a line, a circle, a removed record and a rectangle.
const std::vector<t_primitivas> EXAMPLE = {
    {'L', 10, 20, 110, 220, 0, 15},
    {'C', 300, 200, 330, 240, 50, 4},
    {'X', 40, 40, 90, 90, 0, 2},
    {'R', 50, 60, 150, 160, 0, 2},
};
const std::string EXAMPLE_FILE = "L 10 20 110 220 15\nC 300 200 50 4\nR 50 60 150 160 2\n";

bool regular_file(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

struct Outcome {
    int status; // exit status, RETURNED, 128 + signal, or -1 on time-out
    std::string out;
};

class DrawingFile : public ::testing::Test {
  protected:
    TempDir dir;
    std::vector<t_primitivas> table;

    void SetUp() override { old_cwd = fs::current_path(); }
    void TearDown() override {
        fs::current_path(old_cwd);
        TP = nullptr;
    }
    void use(std::vector<t_primitivas> records) {
        table = std::move(records);
        table.push_back({'L', 1, 1, 1, 1, 0, 1}); // beyond tprim: never written
        TP = table.data();
        MaxPrim = static_cast<int>(table.size());
    }
    std::string drawing() const { return read_file(dir.file("desenho.txt")); }

    // salva_prim in this process, in the test's directory.
    void save(int tprim) {
        fs::current_path(dir.path);
        salva_prim(tprim);
        fs::current_path(old_cwd);
    }

    // salva_prim in a child that first runs prepare (limits, a lesser user); its console
    // input is empty, so the pause returns at once.
    Outcome save_in_child(
        int tprim, const std::function<void()>& prepare = [] {}) {
        Child child(
            [&] {
                prepare();
                salva_prim(tprim);
                return RETURNED;
            },
            dir.path);
        child.close_input();
        return {child.wait_exit(60000), child.out()};
    }

  private:
    fs::path old_cwd;
};

ino_t inode_of(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Root writes anywhere; a child that must meet permissions runs as nobody.
void become_unprivileged() {
    if (geteuid() != 0) return;
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(91);
}

TEST_F(DrawingFile, WorkedExampleByteForByte) {
    use(EXAMPLE);
    save(4);
    EXPECT_EQ(drawing(), EXAMPLE_FILE);
}

TEST_F(DrawingFile, LinesFollowTheTable) {
    struct {
        const char* what;
        std::vector<t_primitivas> records;
        int tprim;
        std::string file;
    } cases[] = {
        {"nothing inserted", {}, 0, ""},
        {"a negative count", EXAMPLE, -3, ""},
        {"every record removed", {{'X', 1, 2, 3, 4, 0, 5}, {'X', 6, 7, 8, 9, 2, 1}}, 2, ""},
        {"records after the count are not visited", EXAMPLE, 2,
         "L 10 20 110 220 15\nC 300 200 50 4\n"},
        {"a removed record leaves no blank line",
         {{'R', 5, 5, 9, 9, 0, 1},
          {'X', 1, 1, 2, 2, 0, 1},
          {'X', 1, 1, 2, 2, 0, 1},
          {'C', 7, 8, 0, 0, 3, 255}},
         4,
         "R 5 5 9 9 1\nC 7 8 3 255\n"},
        {"a rectangle picked right to left",
         {{'R', 150, 160, 50, 60, 0, 2}},
         1,
         "R 150 160 50 60 2\n"},
        {"negative values",
         {{'L', -5, 0, 7, -2147483647 - 1, 0, 0}, {'C', -1, -2, -3, 0, -4, 9}},
         2,
         "L -5 0 7 -2147483648 0\nC -1 -2 -4 9\n"},
        {"unused and unknown codes write nothing",
         {{0, 1, 1, 1, 1, 0, 1}, {'l', 1, 1, 1, 1, 0, 1}, {'L', 2, 2, 2, 2, 0, 2}},
         3,
         "L 2 2 2 2 2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        use(c.records);
        save(c.tprim);
        EXPECT_EQ(drawing(), c.file);
        EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"desenho.txt"});
    }
}

TEST_F(DrawingFile, ReplacesAnOldFileWholeAndKeepsItsMode) {
    write_file(dir.file("desenho.txt"), std::string(5000, 'z') + "\n");
    chmod(dir.file("desenho.txt").c_str(), 0640);
    use(EXAMPLE);
    save(4);
    EXPECT_EQ(drawing(), EXAMPLE_FILE);
    struct stat st;
    ASSERT_EQ(stat(dir.file("desenho.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"desenho.txt"});
}

TEST_F(DrawingFile, ANewFileGetsTheModeOfTheUmask) {
    mode_t old_mask = umask(027);
    use(EXAMPLE);
    save(4);
    umask(old_mask);
    struct stat st;
    ASSERT_EQ(stat(dir.file("desenho.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(DrawingFile, SuccessReturnsToTheCaller) {
    use(EXAMPLE);
    Outcome o = save_in_child(4);
    EXPECT_EQ(o.status, RETURNED);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(drawing(), EXAMPLE_FILE);
}

// Every failure prints the message, pauses and ends with status 0, and whatever was at
// desenho.txt stays as it was, with no temporary file left beside it.
TEST_F(DrawingFile, FailuresLeaveTheOldFileWhole) {
    const std::string old_text = "L 1 2 3 4 5\n";
    struct {
        const char* what;
        std::function<void(const TempDir&)> arrange;
        std::function<void()> prepare;
    } cases[] = {
        {"a directory named desenho.txt",
         [](const TempDir& d) {
             fs::create_directory(d.file("desenho.txt"));
             write_file(d.file("desenho.txt/inside"), "kept\n");
         },
         [] {}},
        // The directory takes no new entry, and the file in it cannot be written in place
        // either (as the saver's own read-only file, or root's under nobody).
        {"a directory that cannot be written, with no desenho.txt yet",
         [](const TempDir& d) { chmod(d.path.c_str(), 0555); }, become_unprivileged},
        {"a directory that cannot be written, with a desenho.txt that cannot be either",
         [&](const TempDir& d) {
             write_file(d.file("desenho.txt"), old_text);
             chmod(d.file("desenho.txt").c_str(), 0444);
             chmod(d.path.c_str(), 0555);
         },
         become_unprivileged},
        {"a read-only desenho.txt",
         [&](const TempDir& d) {
             write_file(d.file("desenho.txt"), old_text);
             chmod(d.file("desenho.txt").c_str(), 0444);
             chmod(d.path.c_str(), 0777);
         },
         become_unprivileged},
        {"a file-size limit, as a full disk",
         [&](const TempDir& d) { write_file(d.file("desenho.txt"), old_text); },
         [] {
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit lim{4096, 4096};
             setrlimit(RLIMIT_FSIZE, &lim);
         }},
        {"a link that loops",
         [](const TempDir& d) { fs::create_symlink("desenho.txt", d.file("desenho.txt")); }, [] {}},
    };
    std::vector<t_primitivas> many(20000, t_primitivas{'L', 100, 200, 300, 400, 0, 15});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir fresh;
        std::swap(dir.path, fresh.path); // each case in a directory of its own
        c.arrange(dir);
        std::vector<std::string> before = names_in(dir.path);
        std::string content_before = regular_file(dir.file("desenho.txt")) ? drawing() : "";
        use(many);

        Outcome o = save_in_child(static_cast<int>(many.size()), c.prepare);
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.out, WRITE_ERROR + PAUSE);
        EXPECT_EQ(names_in(dir.path), before);
        if (regular_file(dir.file("desenho.txt"))) {
            std::string now = drawing();
            EXPECT_TRUE(now == content_before)
                << "the old file changed: " << now.size() << " bytes now, " << content_before.size()
                << " before";
        }
        chmod(dir.path.c_str(), 0700);
        std::swap(dir.path, fresh.path);
    }
}

struct IdentityCase {
    const char* what;
    std::function<void(const TempDir&)> arrange;
    std::function<void()> prepare;
    bool same_file;
};

class DrawingFileIdentity : public DrawingFile {
  protected:
    // The case's save succeeds; the same file gets the drawing, with its links, owner and group,
    // or (same_file false) a new file takes its place.
    void expect_saved(const IdentityCase& c) {
        SCOPED_TRACE(c.what);
        TempDir fresh;
        std::swap(dir.path, fresh.path);
        c.arrange(dir);
        struct stat before {};
        ASSERT_EQ(stat(dir.file("desenho.txt").c_str(), &before), 0);
        const std::vector<std::string> names = names_in(dir.path);

        Outcome o = save_in_child(4, c.prepare);
        chmod(dir.path.c_str(), 0700);
        EXPECT_EQ(o.status, RETURNED) << o.out;
        EXPECT_EQ(drawing(), EXAMPLE_FILE);
        EXPECT_EQ(names_in(dir.path), names);
        struct stat after {};
        ASSERT_EQ(stat(dir.file("desenho.txt").c_str(), &after), 0);
        EXPECT_EQ(after.st_ino == before.st_ino, c.same_file);
        if (c.same_file) {
            EXPECT_EQ(after.st_uid, before.st_uid);
            EXPECT_EQ(after.st_gid, before.st_gid);
            EXPECT_EQ(after.st_nlink, before.st_nlink);
        }
        if (fs::exists(dir.file("other"))) {
            EXPECT_EQ(read_file(dir.file("other")), EXAMPLE_FILE);
        }
        std::swap(dir.path, fresh.path);
    }
};

// Where a rename would change what desenho.txt is, the file is written in place: the same file
// gets the drawing, with its links, owner and group. A plain file of the saver's own is replaced.
TEST_F(DrawingFileIdentity, KeepsTheFilesIdentityWhereARenameWouldChangeIt) {
    const IdentityCase cases[] = {
        {"a plain file of one's own is replaced",
         [](const TempDir& d) { write_file(d.file("desenho.txt"), "old\n"); }, [] {}, false},
        {"a second hard link sees the drawing",
         [](const TempDir& d) {
             write_file(d.file("desenho.txt"), "old\n");
             fs::create_hard_link(d.file("desenho.txt"), d.file("other"));
         },
         [] {}, true},
        {"a writable file in a directory that takes no new entry",
         [](const TempDir& d) {
             write_file(d.file("desenho.txt"), "old\n");
             chmod(d.file("desenho.txt").c_str(), 0644);
             // The saver's own file (nobody's, when root runs the tests as nobody).
             if (geteuid() == 0) {
                 EXPECT_EQ(chown(d.file("desenho.txt").c_str(), 65534, 65534), 0);
             }
             chmod(d.path.c_str(), 0555);
         },
         become_unprivileged, true},
    };
    use(EXAMPLE);
    for (const auto& c : cases)
        expect_saved(c);
}

// A file of another user's, writable to the saver, keeps its owner and group.
TEST_F(DrawingFileIdentity, KeepsAnotherUsersOwnerAndGroup) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give the file to another user (nobody)";
    use(EXAMPLE);
    expect_saved({"another owner and group stay",
                  [](const TempDir& d) {
                      write_file(d.file("desenho.txt"), "old\n");
                      chmod(d.file("desenho.txt").c_str(), 0666);
                      EXPECT_EQ(chown(d.file("desenho.txt").c_str(), 65534, 65534), 0);
                  },
                  [] {}, true});
}

// A link named desenho.txt leads to a file elsewhere: the link stays, and that file is replaced
// whole beside it, in its own directory, keeping its permission bits; nothing is left beside
// either of them. A dangling link gets the file it leads to.
TEST_F(DrawingFile, TheFileASymbolicLinkLeadsToIsReplacedBesideIt) {
    fs::create_directory(dir.file("elsewhere"));
    write_file(dir.file("elsewhere/mine.txt"), "old\n");
    chmod(dir.file("elsewhere/mine.txt").c_str(), 0640);
    fs::create_symlink("elsewhere/mine.txt", dir.file("desenho.txt"));
    const ino_t before = inode_of(dir.file("elsewhere/mine.txt"));
    use(EXAMPLE);
    save(4);
    EXPECT_NE(inode_of(dir.file("elsewhere/mine.txt")), before) << "written in place";
    EXPECT_TRUE(fs::is_symlink(dir.file("desenho.txt")));
    EXPECT_EQ(fs::read_symlink(dir.file("desenho.txt")), "elsewhere/mine.txt");
    EXPECT_EQ(read_file(dir.file("elsewhere/mine.txt")), EXAMPLE_FILE);
    EXPECT_EQ(fs::status(dir.file("elsewhere/mine.txt")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(names_in(dir.file("elsewhere")), std::vector<std::string>{"mine.txt"});
    fs::remove(dir.file("desenho.txt"));
    fs::create_symlink("elsewhere/new.txt", dir.file("desenho.txt"));
    save(1);
    EXPECT_TRUE(fs::is_symlink(dir.file("desenho.txt")));
    EXPECT_EQ(read_file(dir.file("elsewhere/new.txt")), "L 10 20 110 220 15\n");
}

} // namespace
