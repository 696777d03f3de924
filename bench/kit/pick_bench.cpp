// A pick while the user thinks, and from the press to the pick's return, on the headless window.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

#include "editor/picking.h"
#include "kit/graphics.h"
#include "kit/headless/headless.h"

namespace {

using Clock = std::chrono::steady_clock;

// Counts the calling thread alone, so the helper thread's work stays out of the figure. 2 s and
// 500000000 ns give 2.5.
double thread_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void open_window() {
    headless_reset();
    initwindow(640, 480);
}

// The pick's thread's processor time while it waits `wait` for a press that comes after it.
void BM_PickWaiting(benchmark::State& state) {
    const auto wait = std::chrono::milliseconds(state.range(0));
    open_window();
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        // Read before the helper starts and before read_mouse, so the helper looks for a wait
        // newer than this count.
        const unsigned waits = headless_pick_waits();
        std::thread user([&] {
            headless_await_pick_wait(waits, 10000);
            std::this_thread::sleep_for(wait);
            headless_click(100, 100);
        });
        const auto t0 = Clock::now();
        const double c0 = thread_cpu_seconds();
        int x = 0, y = 0;
        read_mouse(&x, &y);
        // Both clocks are read before the join, which keeps the helper's ending out of the sums.
        cpu += thread_cpu_seconds() - c0;
        wall += std::chrono::duration<double>(Clock::now() - t0).count();
        user.join();
    }
    // For example, 0.005 s of processor time over 5 s of wall time is 0.1 percent.
    state.counters["cpu_percent_of_core"] = 100.0 * cpu / wall;
}
// One iteration already lasts the whole 5000 ms wait. Real time is reported because a blocked
// thread uses little processor time.
BENCHMARK(BM_PickWaiting)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same wait done as a busy poll of ismouseclick, mousex and mousey, for contrast.
void BM_BusyPollWaiting(benchmark::State& state) {
    const auto wait = std::chrono::milliseconds(state.range(0));
    open_window();
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        // A left press still queued would end the polling loop at once.
        clearmouseclick(WM_LBUTTONDOWN);
        // Polling never enters read_mouse, so there is no pick wait to hold for; the delay simply
        // runs from the helper's start.
        std::thread user([&] {
            std::this_thread::sleep_for(wait);
            headless_click(100, 100);
        });
        const auto t0 = Clock::now();
        const double c0 = thread_cpu_seconds();
        int x = 0, y = 0;
        while (!ismouseclick(WM_LBUTTONDOWN)) {
            x = mousex();
            y = mousey();
        }
        // Uses the polled position, so the compiler cannot treat x and y as unused.
        benchmark::DoNotOptimize(x + y);
        cpu += thread_cpu_seconds() - c0;
        wall += std::chrono::duration<double>(Clock::now() - t0).count();
        user.join();
    }
    state.counters["cpu_percent_of_core"] = 100.0 * cpu / wall;
}
// The counter is a ratio, so 1000 ms here can still be compared with the 5000 ms above.
BENCHMARK(BM_BusyPollWaiting)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// From a press posted by another thread (as the window thread posts it) to read_mouse returning.
void BM_PressToReturn(benchmark::State& state) {
    open_window();
    const int picks = static_cast<int>(state.range(0));
    std::vector<double> latency_us;
    for (auto _ : state) {
        latency_us.clear();
        // Written by the helper and read by this thread, hence atomic.
        std::atomic<Clock::rep> posted{0};
        const unsigned waits = headless_pick_waits();
        std::thread user([&] {
            for (int i = 0; i < picks; ++i) {
                // Holds press i until pick i is waiting, taking one wait per pick: with waits at
                // 7, press 0 needs a count above 7 and press 1 above 8. This also keeps posted
                // from being overwritten before its pick has begun.
                headless_await_pick_wait(waits + i, 10000);
                posted.store(Clock::now().time_since_epoch().count());
                // The remainders keep each place inside the window: press 700 lands at (60, 220).
                headless_click(i % 640, i % 480);
            }
        });
        for (int i = 0; i < picks; ++i) {
            int x = 0, y = 0;
            read_mouse(&x, &y);
            const auto back = Clock::now().time_since_epoch().count();
            // Dividing by 1000 turns nanosecond clock ticks into microseconds.
            latency_us.push_back(static_cast<double>(back - posted.load()) / 1000.0);
        }
        user.join();
    }
    std::sort(latency_us.begin(), latency_us.end());
    // Indexes into the sorted samples, of which there must be at least one: 2000 picks give 1000
    // for the median and 1980 for p99.
    state.counters["median_us"] = latency_us[latency_us.size() / 2];
    state.counters["p99_us"] = latency_us[latency_us.size() * 99 / 100];
    state.counters["max_us"] = latency_us.back();
}
BENCHMARK(BM_PressToReturn)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
