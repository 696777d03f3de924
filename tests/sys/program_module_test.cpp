// The loader of the program's modules: the file an entry is in, a module loaded and its entry
// found, and a module refused where someone else could have written it or its directory.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sys/program_module.h"
#include "tests/support/test_support.h"

namespace {

using Probe = int (*)();

constexpr gid_t SAME_GROUP = gid_t(-1);
constexpr gid_t NOGROUP = 65534;

// The probe module, copied into a directory of the test's own with the modes given, and the
// file or the directory given to another group where the case says.
struct ModuleDir {
    TempDir dir;
    ModuleDir(mode_t dir_mode, mode_t file_mode, gid_t file_group = SAME_GROUP,
              gid_t dir_group = SAME_GROUP) {
        std::filesystem::copy_file(PROBE_MODULE, dir.file("velmora-probe.so"));
        chmod(dir.file("velmora-probe.so").c_str(), file_mode);
        chmod(dir.path.c_str(), dir_mode);
        EXPECT_EQ(chown(dir.file("velmora-probe.so").c_str(), uid_t(-1), file_group), 0);
        EXPECT_EQ(chown(dir.path.c_str(), uid_t(-1), dir_group), 0);
    }
    ~ModuleDir() { chmod(dir.path.c_str(), 0700); }
    ModuleDir(const ModuleDir&) = delete;
    ModuleDir& operator=(const ModuleDir&) = delete;
};

} // namespace

TEST(ProgramModule, TheEntrysNameGivesItsFile) {
    EXPECT_EQ(module_file_of("velmora_print_entry"), "velmora-print.so");
    EXPECT_EQ(module_file_of("velmora_wayland_entry"), "velmora-wayland.so");
    EXPECT_EQ(module_file_of("velmora_probe"), "velmora-probe.so");
}

TEST(ProgramModule, AModuleOnlyItsOwnerCanWriteIsLoaded) {
    ModuleDir m(0755, 0755);
    std::string why = "left over";
    void* entry = module_symbol_in(m.dir.path, "velmora-probe.so", "velmora_probe_entry", &why);
    ASSERT_NE(entry, nullptr) << why;
    EXPECT_EQ(why, "");
    EXPECT_EQ(reinterpret_cast<Probe>(entry)(), 42);
}

// A umask of 002 under user private groups: the group that may write is the owner's alone.
TEST(ProgramModule, WritableByTheOwnersOwnGroupIsLoaded) {
    std::vector<char> buffer(16384);
    passwd pw{};
    passwd* me = nullptr;
    ASSERT_EQ(getpwuid_r(geteuid(), &pw, buffer.data(), buffer.size(), &me), 0);
    ASSERT_NE(me, nullptr);
    const std::string name = me->pw_name;
    const gid_t own = me->pw_gid;
    group gr{};
    group* g = nullptr;
    ASSERT_EQ(getgrgid_r(own, &gr, buffer.data(), buffer.size(), &g), 0);
    ASSERT_NE(g, nullptr);
    for (char** member = g->gr_mem; *member; ++member)
        if (name != *member) GTEST_SKIP() << "this user's group has other members";
    ModuleDir m(0775, 0775, own, own);
    std::string why;
    EXPECT_NE(module_symbol_in(m.dir.path, "velmora-probe.so", "velmora_probe_entry", &why),
              nullptr)
        << why;
}

struct Refusal {
    const char* name;
    mode_t dir_mode, file_mode;
    gid_t file_group, dir_group;
    const char* said; // in the reason
};

class ProgramModuleRefused : public ::testing::TestWithParam<Refusal> {};

TEST_P(ProgramModuleRefused, WhereOthersCouldHaveWrittenIt) {
    const Refusal& r = GetParam();
    if ((r.file_group != SAME_GROUP || r.dir_group != SAME_GROUP) && geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to a group it is not in";
    ModuleDir m(r.dir_mode, r.file_mode, r.file_group, r.dir_group);
    std::string why;
    EXPECT_EQ(module_symbol_in(m.dir.path, "velmora-probe.so", "velmora_probe_entry", &why),
              nullptr);
    EXPECT_NE(why.find(r.said), std::string::npos) << why;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ProgramModuleRefused,
    ::testing::Values(Refusal{"FileWritableByAnotherGroup", 0755, 0775, NOGROUP, SAME_GROUP,
                              "velmora-probe.so may be written by other users"},
                      Refusal{"FileWritableByAll", 0755, 0757, SAME_GROUP, SAME_GROUP,
                              "velmora-probe.so may be written by other users"},
                      Refusal{"DirectoryWritableByAnotherGroup", 0775, 0755, SAME_GROUP, NOGROUP,
                              "may be written by other users"},
                      Refusal{"DirectoryWritableByAll", 01777, 0755, SAME_GROUP, SAME_GROUP,
                              "may be written by other users"}),
    [](const auto& info) { return std::string(info.param.name); });

// Through a link, the file's own directory is the one looked at.
TEST(ProgramModule, ALinkIsFollowedToTheFileItNames) {
    ModuleDir m(0777, 0755);
    TempDir safe;
    std::filesystem::create_symlink(m.dir.file("velmora-probe.so"), safe.file("velmora-probe.so"));
    std::string why;
    EXPECT_EQ(module_symbol_in(safe.path, "velmora-probe.so", "velmora_probe_entry", &why),
              nullptr);
    EXPECT_NE(why.find(m.dir.path + " may be written by other users"), std::string::npos) << why;
}

TEST(ProgramModule, AnotherUsersModuleIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    ModuleDir m(0755, 0755);
    ASSERT_EQ(chown(m.dir.file("velmora-probe.so").c_str(), 65534, 65534), 0);
    std::string why;
    EXPECT_EQ(module_symbol_in(m.dir.path, "velmora-probe.so", "velmora_probe_entry", &why),
              nullptr);
    EXPECT_NE(why.find("belongs to another user (uid 65534)"), std::string::npos) << why;
}

TEST(ProgramModule, AMissingFileOrEntryIsNamed) {
    ModuleDir m(0755, 0755);
    std::string why;
    EXPECT_EQ(module_symbol_in(m.dir.path, "velmora-none.so", "velmora_none_entry", &why), nullptr);
    EXPECT_NE(why.find(m.dir.file("velmora-none.so") + ": No such file"), std::string::npos) << why;
    EXPECT_EQ(module_symbol_in(m.dir.path, "velmora-probe.so", "velmora_other_entry", &why),
              nullptr);
    EXPECT_NE(why.find(m.dir.file("velmora-probe.so") +
                       " is not one of this program's modules: it has no velmora_other_entry"),
              std::string::npos)
        << why;
}

// A link is judged where it lies too: in a directory others may write, a link of anyone's to
// a library in a safe one is refused before the library is opened, so its constructor never
// runs.
TEST(ProgramModule, ALinkInADirectoryOthersMayWriteIsRefusedBeforeItsLibraryRuns) {
    TempDir safe, shared, scratch;
    chmod(safe.path.c_str(), 0755);
    std::filesystem::copy_file(PLANTED_MODULE, safe.file("libplanted.so"));
    std::filesystem::create_symlink(safe.file("libplanted.so"), shared.file("velmora-print.so"));
    chmod(shared.path.c_str(), 01777);
    const std::string marker = scratch.file("constructor-ran");
    setenv("PLANTED_MARKER", marker.c_str(), 1);
    std::string why;
    EXPECT_EQ(module_symbol_in(shared.path, "velmora-print.so", "velmora_print_entry", &why),
              nullptr);
    unsetenv("PLANTED_MARKER");
    EXPECT_EQ(why, shared.file("velmora-print.so") + " is refused: " + shared.path +
                       " may be written by other users");
    EXPECT_FALSE(file_exists(marker)) << "the library was loaded";
    chmod(shared.path.c_str(), 0700);
}

// A module cut short is refused before it is mapped: the loader would fault on the pages past
// its end (SIGBUS) rather than fail.
TEST(ProgramModule, AModuleCutShortIsRefusedBeforeItIsMapped) {
    const auto whole = std::filesystem::file_size(PROBE_MODULE);
    for (const std::uintmax_t size : {std::uintmax_t(1024), std::uintmax_t(4096), whole / 2}) {
        SCOPED_TRACE(size);
        ModuleDir m(0755, 0755);
        std::filesystem::resize_file(m.dir.file("velmora-probe.so"), size);
        std::string why;
        EXPECT_EQ(module_symbol_in(m.dir.path, "velmora-probe.so", "velmora_probe_entry", &why),
                  nullptr);
        EXPECT_EQ(why.rfind(m.dir.file("velmora-probe.so") + " is cut short: it has " +
                                std::to_string(size) + " bytes of the ",
                            0),
                  0u)
            << why;
    }
}
