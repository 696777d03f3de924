// The scripted console is a file on stdin; the scripted mouse clicks only once a pick waits for
// its press, so each press lands in the pick it is meant for.
#include "editor_session.h"

#include <cstdio>
#include <gtest/gtest.h>

#include "editor/command_loop.h"
#include "kit/headless/headless.h"
#include "tests/support/capture.h"
#include "tests/support/test_support.h"

Session run_editor(const std::string& console, const std::vector<Point>& picks) {
    TempDir dir;
    write_file(dir.file("console.txt"), console);
    if (!std::freopen(dir.file("console.txt").c_str(), "r", stdin)) ADD_FAILURE() << "no stdin";
    headless_reset();

    Session s;
    CapturedStdout out;
    MousePlayer mouse(picks);
    s.result = editor_desenho();
    s.pick_faults = mouse.stop();
    s.out = out.take();
    EXPECT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
    return s;
}
