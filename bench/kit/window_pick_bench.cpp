// A pick on the real SDL2 window while the user thinks: processor time of the whole process
// (main thread waiting in read_mouse, window thread waiting for X events). Without a display
// it starts an Xvfb of its own.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "editor/picking.h"
#include "kit/graphics.h"
#include "kit/mouse.h"

namespace {

pid_t xvfb = -1;

// Starts Xvfb on a free display number and points DISPLAY at it; it ends with this process.
bool start_xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    xvfb = fork();
    if (xvfb == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM); // the window stays to the end: so does its server
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
               "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char number[16] = {};
    const ssize_t n = read(fds[0], number, sizeof number - 1);
    close(fds[0]);
    if (n <= 0) return false;
    char display[24];
    std::snprintf(display, sizeof display, ":%d", std::atoi(number));
    setenv("DISPLAY", display, 1);
    return true;
}

double process_cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

void BM_WindowPickWaiting(benchmark::State& state) {
    if (!std::getenv("DISPLAY") && !start_xvfb()) {
        state.SkipWithError("no display and no Xvfb");
        return;
    }
    if (initwindow(640, 480) != 0) {
        state.SkipWithError("the window did not open");
        return;
    }
    const auto wait = std::chrono::milliseconds(state.range(0));
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        // The press comes as the window thread would hand it over, long after the pick began
        // to wait.
        std::thread user([&] {
            std::this_thread::sleep_for(wait);
            mouse_report(513, 10, 10, 1000000);
        });
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = process_cpu_seconds();
        int x = 0, y = 0;
        read_mouse(&x, &y);
        cpu += process_cpu_seconds() - c0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        user.join();
    }
    state.counters["process_cpu_percent_of_core"] = 100.0 * cpu / wall;
}
BENCHMARK(BM_WindowPickWaiting)
    ->Arg(5000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
