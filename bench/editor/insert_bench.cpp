// Inserting primitives through the whole command loop: a scripted console of "I L" commands
// and the scripted mouse, which clicks as soon as each pick waits, on the headless window.
#include "editor/command_loop.h"
#include "kit/graphics.h"
#include "kit/headless/headless.h"
#include "run/run_globals.h"
#include "tests/support/mouse_player.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

void BM_insert_lines(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    std::string console;
    for (int i = 0; i < n; ++i)
        console += "I L\n";
    console += "F S\n";
    char name[] = "/tmp/velmora-console-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0 || write(fd, console.data(), console.size()) != static_cast<ssize_t>(console.size()))
        std::abort();
    close(fd);

    MaxPrim = n;
    TP = static_cast<t_primitivas*>(std::calloc(n, sizeof(t_primitivas)));
    std::fflush(stdout);
    int saved_out = dup(STDOUT_FILENO);
    int null_out = open("/dev/null", O_WRONLY);

    for (auto _ : state) {
        state.PauseTiming();
        if (!std::freopen(name, "r", stdin)) {
            state.SkipWithError("cannot read the console script");
            break;
        }
        headless_reset();
        dup2(null_out, STDOUT_FILENO);
        // It polls rather than sleeps, so that the figures are the editor's and not its
        // wake-up time.
        MousePlayer mouse(
            [](std::size_t k) {
                return Point{int(k % 640), int(k * 7 % 480)};
            },
            true);
        state.ResumeTiming();

        int used = editor_desenho();

        state.PauseTiming();
        mouse.stop();
        std::fflush(stdout);
        dup2(saved_out, STDOUT_FILENO);
        if (used != n) state.SkipWithError("not every primitive was inserted");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["per_primitive"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    close(null_out);
    close(saved_out);
    std::free(TP);
    TP = nullptr;
    unlink(name);
}

BENCHMARK(BM_insert_lines)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000) // past the wrap of the 32-bit millisecond clock of the scripted mouse
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
