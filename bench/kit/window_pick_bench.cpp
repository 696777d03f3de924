// A pick on the real window (the X11 one, on a display) while the user thinks: processor time of
// the whole process (main thread waiting in read_mouse, window thread waiting for X events).
// Without a display it starts an Xvfb of its own.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <sys/resource.h>
#include <thread>

#include "editor/picking.h"
#include "kit/graphics.h"
#include "kit/mouse.h"
#include "kit/program_backends.h"
#include "tests/support/xvfb.h"

namespace {

// Without a display the benchmark starts an X server of its own. It is never destroyed: the
// window stays open to the end of the process, and the server ends with the process.
bool have_display() {
    if (std::getenv("DISPLAY")) return true;
    try {
        static const Xvfb* const server = new Xvfb();
        return setenv("DISPLAY", server->name().c_str(), 1) == 0;
    } catch (const std::exception&) {
        return false;
    }
}

double process_cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

void BM_WindowPickWaiting(benchmark::State& state) {
    if (!have_display()) {
        state.SkipWithError("no display and no Xvfb");
        return;
    }
    use_program_backends();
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
            mouse_report(WM_LBUTTONDOWN, 10, 10, 1000000);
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
