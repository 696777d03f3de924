// The environment SDL's start-up sees, and that it is given back whole afterwards.
#include "kit/sdl/window_sdl_start.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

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

struct Case {
    std::optional<std::string> compose, bus, runtime;
    std::optional<std::string> bus_during; // what the start-up sees; nullopt: unchanged
};

TEST(SparedStart, ComposeTableAndBusAutolaunchAreSparedThenTheEnvironmentIsBack) {
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, "unix:path=/dev/null/no-bus"},
        {"/home/u/.XCompose", std::nullopt, "/nonexistent-runtime", "unix:path=/dev/null/no-bus"},
        {std::nullopt, "unix:path=/run/user/1/bus", std::nullopt, std::nullopt},
        {"", "", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        put("XCOMPOSEFILE", c.compose);
        put("DBUS_SESSION_BUS_ADDRESS", c.bus);
        put("XDG_RUNTIME_DIR", c.runtime);
        {
            const SparedStart spared;
            EXPECT_EQ(env("XCOMPOSEFILE"), "/dev/null");
            EXPECT_EQ(env("DBUS_SESSION_BUS_ADDRESS"), c.bus_during ? c.bus_during : c.bus);
        }
        EXPECT_EQ(env("XCOMPOSEFILE"), c.compose);
        EXPECT_EQ(env("DBUS_SESSION_BUS_ADDRESS"), c.bus);
        EXPECT_EQ(env("XDG_RUNTIME_DIR"), c.runtime);
    }
}

} // namespace
