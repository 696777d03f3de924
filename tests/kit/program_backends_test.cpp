// The program's own list of backends, in a program with no module beside it: X11, then the
// Wayland and SDL windows, whose modules cannot be loaded here, each failure told in order.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "kit/backend.h"
#include "kit/program_backends.h"
#include "tests/support/capture.h"
#include "tests/support/test_support.h"

TEST(ProgramBackends, X11ThenWaylandThenSdl) {
    size_t count = 0;
    const VelmoraBackend* const* list = program_backends(&count);
    ASSERT_EQ(count, 3u);
    EXPECT_STREQ(list[0]->name, "X11");
    EXPECT_STREQ(list[1]->name, "Wayland");
    EXPECT_STREQ(list[2]->name, "SDL");
}

// A module tried and not loaded: one line on stderr once, whatever comes after, and its
// failure in the opening's text in its turn. The Wayland module is not tried, nor looked for,
// while no Wayland socket is there.
TEST(ProgramBackends, AModuleThatCannotBeLoadedSaysSoOnceInItsTurn) {
    unsetenv("DISPLAY"); // X11 cannot serve: the modules are looked for
    unsetenv("WAYLAND_SOCKET");
    TempDir runtime;
    setenv("XDG_RUNTIME_DIR", runtime.path.c_str(), 1);
    setenv("WAYLAND_DISPLAY", "wayland-test", 1);
    size_t count = 0;
    const VelmoraBackend* const* list = program_backends(&count);
    const std::string wayland = "Wayland: its module could not be loaded: ";
    const std::string sdl = "SDL: its module could not be loaded: ";
    const std::string line =
        "The SDL window's module could not be loaded: velmora-sdl.so is missing";

    CapturedStderr no_socket;
    std::string why;
    EXPECT_EQ(backends_open(list, count, 0, 0, "t", true, &why), nullptr);
    std::string said = no_socket.take();
    EXPECT_EQ(why.find(wayland), std::string::npos) << why;
    EXPECT_NE(why.find(sdl + "velmora-sdl.so is missing: it is neither in "), std::string::npos)
        << why;
    EXPECT_EQ(said.rfind(line, 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

    // A socket of that name: now the Wayland window is tried, and its module looked for.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    runtime.file("wayland-test").copy(a.sun_path, sizeof a.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
    CapturedStderr with_socket;
    EXPECT_EQ(backends_open(list, count, 0, 0, "t", true, &why), nullptr);
    said = with_socket.take();
    const auto at_wayland = why.find(wayland), at_sdl = why.find(sdl);
    ASSERT_NE(at_wayland, std::string::npos) << why;
    ASSERT_NE(at_sdl, std::string::npos) << why;
    EXPECT_LT(at_wayland, at_sdl) << why;
    EXPECT_NE(why.find("velmora-wayland.so is missing", at_wayland), std::string::npos) << why;
    EXPECT_EQ(said.rfind("The Wayland window's module could not be loaded: velmora-wayland.so "
                         "is missing: it is neither in ",
                         0),
              0u)
        << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << "SDL's told again: " << said;

    // Looked for once: the next opening says the same, and nothing on stderr.
    CapturedStderr again_said;
    std::string again;
    EXPECT_EQ(backends_open(list, count, 0, 0, "t", true, &again), nullptr);
    EXPECT_EQ(again, why);
    EXPECT_EQ(again_said.take(), "");
    close(fd);
    unlink(a.sun_path);
}
