// Where a display is up, an "Error" is shown in a box and waits there; only where no window system
// answers does the text go to standard error instead.
#include "editor_window.h"
#include "tests/support/fault_point.h"

namespace {

// A window thread that cannot start fails the opening while the display is up: both "Error"
// boxes, the failed opening's and the first pick's, are shown and wait to be closed.
TEST(ErrorBox, IsShownWhereADisplayIsUp) {
    TempDir dir, fifos;
    XServer x;
    write_file(dir.file("editor-cfg.txt"), CONFIG);
    // Neither the X11 window's thread nor the SDL window's, which is tried next, can start.
    FaultPoint fault(fifos.path, "pthread_create:1:EAGAIN,pthread_create:2:EAGAIN");
    std::vector<std::string> env = bare_env(); // no helper on PATH: SDL's own box on X11
    env.insert(env.end(), {x.env(), LEAK_SUPPRESSIONS});
    for (const auto& e : fault.env())
        env.push_back(e);
    Child app(VELMORA_BIN, dir.path, env);
    Window box = x.find_window("Error", 10000);
    ASSERT_NE(box, 0u) << "no box for the failed opening; stderr:\n" << app.err();
    // Asleep with the box up, and no prompt written: a run that had gone on would sleep only in
    // the console read, after its prompt.
    ASSERT_TRUE(await_asleep(app.pid(), app.pid()));
    EXPECT_EQ(app.out().find(PROMPT), std::string::npos)
        << "the run went on before the box was closed";
    x.close_request(box);
    ASSERT_TRUE(app.wait_output(PROMPT, 10000)) << app.out();

    app.write("I\nL\n");
    ASSERT_TRUE(app.wait_output(HINT, 10000)) << app.out();
    box = x.find_window("Error", 10000);
    ASSERT_NE(box, 0u) << "no box for the pick without a window";
    x.close_request(box);
    EXPECT_EQ(app.wait_exit(10000), 0);
    EXPECT_EQ(app.err().find("Error"), std::string::npos) << app.err();
}

} // namespace
