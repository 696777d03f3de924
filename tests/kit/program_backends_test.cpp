// The program's own list of backends, in a program with no module beside it: X11, then the
// Wayland and SDL windows, whose modules cannot be loaded here, each failure told in order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kit/backend.h"
#include "kit/program_backends.h"

TEST(ProgramBackends, X11ThenWaylandThenSdl) {
    size_t count = 0;
    const VelmoraBackend* const* list = program_backends(&count);
    ASSERT_EQ(count, 3u);
    EXPECT_STREQ(list[0]->name, "X11");
    EXPECT_STREQ(list[1]->name, "Wayland");
    EXPECT_STREQ(list[2]->name, "SDL");
}

TEST(ProgramBackends, AModuleThatCannotBeLoadedSaysSoInItsTurn) {
    unsetenv("DISPLAY"); // X11 cannot serve: the modules are looked for
    size_t count = 0;
    const VelmoraBackend* const* list = program_backends(&count);
    std::string why;
    EXPECT_EQ(backends_open(list, count, 0, 0, "t", true, &why), nullptr);
    const std::string wayland = "Wayland: its module could not be loaded: ";
    const std::string sdl = "SDL: its module could not be loaded: ";
    const auto at_wayland = why.find(wayland), at_sdl = why.find(sdl);
    ASSERT_NE(at_wayland, std::string::npos) << why;
    ASSERT_NE(at_sdl, std::string::npos) << why;
    EXPECT_LT(at_wayland, at_sdl) << why;
    EXPECT_NE(why.find("velmora-wayland.so", at_wayland), std::string::npos) << why;
    EXPECT_NE(why.find("velmora-sdl.so", at_sdl), std::string::npos) << why;
    // Looked for once: the second opening says the same.
    std::string again;
    EXPECT_EQ(backends_open(list, count, 0, 0, "t", true, &again), nullptr);
    EXPECT_EQ(again, why);
}
