// The environment SDL's start-up sees when the SDL backend starts SDL, and that it is given back
// whole afterwards. SDL_Init itself is this program's own: it notes what SDL would have read.
#include "kit/sdl/window_sdl_driver.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

namespace {

// Copies the value, because a later setenv or unsetenv may invalidate the pointer getenv returned.
// An unset variable gives nullopt and an empty one "", so the checks can tell the two apart.
std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
}

// Unsets on nullopt instead of skipping, so nothing set for one case leaks into the next.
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
    bool compose_empty = false; // xkbcommon read the Compose file as a table of no sequences
    std::string xkb_said;       // and what it logged meanwhile
};
Seen seen;

void note_xkb(xkb_context*, xkb_log_level, const char* format, va_list args) {
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    seen.xkb_said += line;
}

// The Compose table as xkbcommon (SDL's Wayland driver) compiles it from XCOMPOSEFILE.
void read_compose_table() {
    xkb_context* c = xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES);
    xkb_context_set_log_level(c, XKB_LOG_LEVEL_WARNING); // the default is errors alone
    xkb_context_set_log_fn(c, note_xkb);
    xkb_compose_table* t = xkb_compose_table_new_from_locale(c, "en_US.UTF-8", {});
    if (t) { // a dead acute begins a sequence in every locale's table
        xkb_compose_state* state = xkb_compose_state_new(t, XKB_COMPOSE_STATE_NO_FLAGS);
        xkb_compose_state_feed(state, XKB_KEY_dead_acute);
        seen.compose_empty = xkb_compose_state_get_status(state) == XKB_COMPOSE_NOTHING;
        xkb_compose_state_unref(state);
        xkb_compose_table_unref(t);
    }
    xkb_context_unref(c);
}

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
    read_compose_table();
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
        // A file of ours that xkbcommon and Xlib read as no sequences, without a word.
        EXPECT_NE(seen.compose, c.compose);
        EXPECT_TRUE(seen.compose_empty) << seen.compose.value_or("none");
        EXPECT_EQ(seen.xkb_said, "");
        EXPECT_EQ(seen.bus, c.bus_during ? c.bus_during : c.bus);
        EXPECT_EQ(env("XCOMPOSEFILE"), c.compose);
        EXPECT_EQ(env("DBUS_SESSION_BUS_ADDRESS"), c.bus);
        EXPECT_EQ(env("XDG_RUNTIME_DIR"), c.runtime);
    }
}

} // namespace
