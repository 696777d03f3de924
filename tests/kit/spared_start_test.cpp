// The environment SDL's start-up sees when the SDL backend starts SDL, and that it is given back
// whole afterwards. SDL_Init itself is this program's own: it notes what SDL would have read.
#include "kit/sdl/window_sdl_driver.h"

#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
}

void put(const char* name, const std::optional<std::string>& v) {
    if (v)
        setenv(name, v->c_str(), 1);
    else
        unsetenv(name);
}

// What SDL_Init was started with, each time it was called.
struct Seen {
    int calls = 0;
    std::optional<std::string> compose, bus;
};
Seen seen;

// A runtime directory with a session bus's socket in it, which libdbus finds without an address.
struct RuntimeWithBus {
    std::string dir = "/tmp/velmora-runtime-XXXXXX";
    int fd = -1;
    RuntimeWithBus() {
        if (!mkdtemp(dir.data())) return;
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const std::string path = dir + "/bus";
        path.copy(a.sun_path, sizeof a.sun_path - 1);
        fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
            close(fd);
            fd = -1;
        }
    }
    ~RuntimeWithBus() {
        if (fd >= 0) close(fd);
        unlink((dir + "/bus").c_str());
        rmdir(dir.c_str());
    }
};

} // namespace

// In place of SDL's own: the backend's start-up calls this one.
extern "C" int SDL_Init(std::uint32_t) {
    ++seen.calls;
    seen.compose = env("XCOMPOSEFILE");
    seen.bus = env("DBUS_SESSION_BUS_ADDRESS");
    return 0;
}

namespace {

struct Case {
    std::optional<std::string> compose, bus, runtime;
    std::optional<std::string> bus_during; // what the start-up sees; nullopt: unchanged
};

TEST(SdlStart, SparesTheComposeTableAndTheBusAutolaunchThenGivesTheEnvironmentBack) {
    const RuntimeWithBus with_bus;
    ASSERT_GE(with_bus.fd, 0) << "no socket in " << with_bus.dir;
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, "unix:path=/dev/null/no-bus"},
        {"/home/u/.XCompose", std::nullopt, "/nonexistent-runtime", "unix:path=/dev/null/no-bus"},
        {std::nullopt, std::nullopt, with_bus.dir, std::nullopt},
        {std::nullopt, "unix:path=/run/user/1/bus", std::nullopt, std::nullopt},
        {"", "", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runtime.value_or("no runtime directory"));
        put("XCOMPOSEFILE", c.compose);
        put("DBUS_SESSION_BUS_ADDRESS", c.bus);
        put("XDG_RUNTIME_DIR", c.runtime);
        seen = {};
        ASSERT_EQ(init_video(), 0);
        ASSERT_EQ(seen.calls, 1);
        EXPECT_EQ(seen.compose, "/dev/null");
        EXPECT_EQ(seen.bus, c.bus_during ? c.bus_during : c.bus);
        EXPECT_EQ(env("XCOMPOSEFILE"), c.compose);
        EXPECT_EQ(env("DBUS_SESSION_BUS_ADDRESS"), c.bus);
        EXPECT_EQ(env("XDG_RUNTIME_DIR"), c.runtime);
    }
}

} // namespace
