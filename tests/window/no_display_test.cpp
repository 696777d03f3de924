// With no window system to open a window on, the run goes on at the console: the colour and
// finish commands work, and the first pick ends the process with status 0.
#include <filesystem>
#include <gtest/gtest.h>

#include "editor_window.h"
#include "tests/support/test_support.h"

namespace {

// The helper programs SDL may hand a box to: one that fails as it does without a display, or none.
enum Helpers { FAILING_HELPER, NO_HELPER };
const char* const HELPER_NAMES[] = {"a failing zenity on PATH", "no helper on PATH"};

// No X display, no Wayland socket anywhere SDL looks; video driver as the case says; PATH holds
// only the helpers given.
std::vector<std::string> no_display(const TempDir& dir, const char* driver, Helpers helpers) {
    const std::string bin = dir.file(helpers == FAILING_HELPER ? "failing-helpers" : "no-helpers");
    std::filesystem::create_directories(bin);
    if (helpers == FAILING_HELPER) {
        write_file(bin + "/zenity", "#!/bin/sh\nexit 1\n");
        std::filesystem::permissions(bin + "/zenity", std::filesystem::perms::owner_all);
    }
    std::vector<std::string> env = bare_env(bin);
    env.insert(env.end(), {"XDG_RUNTIME_DIR=" + dir.path, LEAK_SUPPRESSIONS});
    env.push_back(driver ? std::string("SDL_VIDEODRIVER=") + driver : "SDL_VIDEODRIVER");
    return env;
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

struct NoDisplayCase {
    const char* name;
    const char* driver; // SDL_VIDEODRIVER, or none
};

void PrintTo(const NoDisplayCase& c, std::ostream* os) {
    *os << c.name;
}

class NoDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

} // namespace

// SDL's own stand-ins for a screen ("offscreen", "dummy") show nobody a window: no window either.
// The "Error" texts reach standard error whatever helper programs are installed.
TEST_P(NoDisplay, ColourAndFinishWorkAndTheFirstPickEndsTheRun) {
    for (Helpers helpers : {FAILING_HELPER, NO_HELPER}) {
        SCOPED_TRACE(HELPER_NAMES[helpers]);
        TempDir dir;
        write_file(dir.file("editor-cfg.txt"), CONFIG);
        RunResult r = run_program(VELMORA_BIN, dir.path, "C\n4\nF\nN\nI\nL\n",
                                  no_display(dir, GetParam().driver, helpers), 10000);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, START + PROMPT + COLOUR_PROMPT + colour_chosen(4) + PROMPT + CONFIRM +
                             PROMPT + TYPE_PROMPT + HINT);
        // Two "Error" boxes, told on standard error: the failed opening, then the pick.
        EXPECT_GE(count(r.err, "Error"), 2u) << r.err;
        EXPECT_EQ(count(r.err, NO_WINDOW), 1u) << r.err;
        EXPECT_FALSE(file_exists(dir.file("desenho.txt")));
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, NoDisplay,
                         ::testing::Values(NoDisplayCase{"Default", nullptr},
                                           NoDisplayCase{"Offscreen", "offscreen"},
                                           NoDisplayCase{"Dummy", "dummy"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NoDisplayRun, FinishesAndSavesWithoutAWindow) {
    for (Helpers helpers : {FAILING_HELPER, NO_HELPER}) {
        SCOPED_TRACE(HELPER_NAMES[helpers]);
        TempDir dir;
        write_file(dir.file("editor-cfg.txt"), CONFIG);
        write_file(dir.file("desenho.txt"), "L 1 2 3 4 5\n");
        RunResult r = run_program(VELMORA_BIN, dir.path, "C\n7\nF\nS\n",
                                  no_display(dir, nullptr, helpers), 10000);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, START + PROMPT + COLOUR_PROMPT + colour_chosen(7) + PROMPT + CONFIRM +
                             SAVING + PAUSE);
        EXPECT_GE(count(r.err, "Error"), 1u) << r.err;
        EXPECT_EQ(count(r.err, NO_WINDOW), 0u) << r.err;
        EXPECT_EQ(read_file(dir.file("desenho.txt")), "");
    }
}

// Without a display, a Wayland socket or even a runtime directory, the window systems that are
// only tried say nothing of themselves: standard error holds the "Error" texts alone.
TEST(NoDisplayRun, StandardErrorHoldsTheErrorTextsAlone) {
    TempDir dir;
    write_file(dir.file("editor-cfg.txt"), CONFIG);
    std::vector<std::string> env = bare_env(dir.file("no-helpers"));
    env.push_back(LEAK_SUPPRESSIONS);
    RunResult r = run_program(VELMORA_BIN, dir.path, "I\nL\n", env, 10000);
    EXPECT_EQ(r.status, 0);
    ASSERT_FALSE(r.err.empty());
    std::size_t lines = 0;
    for (std::size_t at = 0; at < r.err.size(); ++lines) {
        const std::size_t end = r.err.find('\n', at);
        const std::string line = r.err.substr(at, end - at);
        EXPECT_EQ(line.rfind("Error: ", 0), 0u) << "a stray line: " << line;
        at = end == std::string::npos ? r.err.size() : end + 1;
    }
    EXPECT_EQ(lines, 2u) << r.err; // the failed opening, then the pick
}
