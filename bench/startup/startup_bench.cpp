// Start-up time and peak resident memory of velmora beside a bare SDL2 program that opens the
// same window through the native framebuffer and quits, run alternately under one private Xvfb.
// velmora is timed to its first command prompt, the bare program to its window being shown.
// Usage: bench_startup [RUNS]     (default 20)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/console_texts.h"
#include "tests/support/test_support.h"
#include "tests/support/xvfb.h"

namespace {

struct Sample {
    double ms;  // from the start to the marker
    double kib; // peak resident memory of the whole run
};

// One run: the time to the marker on standard output, then the input, then the end.
Sample run_once(const char* exe, const std::string& dir, const std::string& display,
                const std::string& marker, const std::string& input, int want_status) {
    const auto t0 = std::chrono::steady_clock::now();
    Child run(exe, dir, {display, "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    if (!run.wait_output(marker, 30000))
        throw std::runtime_error(std::string(exe) + ": marker never shown; output was:\n" +
                                 run.out() + run.err());
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    run.write(input);
    run.close_input();
    const int status = run.wait_exit(30000);
    if (status != want_status)
        throw std::runtime_error(std::string(exe) + " ended with " + std::to_string(status) +
                                 ", not " + std::to_string(want_status));
    return {ms, double(run.peak_rss_kb())};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
    if (runs < 1) {
        std::fprintf(stderr, "usage: %s [RUNS]\n", argv[0]);
        return 1;
    }
    try {
        const Xvfb x;
        const TempDir dir;
        write_file(dir.file("editor-cfg.txt"), CONFIG);
        auto bare = [&] { return run_once(BARE_WINDOW_BIN, dir.path, x.env(), "shown\n", "", 0); };
        auto velmora = [&] {
            return run_once(VELMORA_BIN, dir.path, x.env(), PROMPT, "F\nS\n", 1);
        };

        // One of each first, not counted: it brings the binaries and libraries into the page cache.
        bare();
        velmora();
        std::vector<double> bt, bm, vt, vm;
        for (int i = 0; i < runs; ++i) {
            const Sample b = bare(), v = velmora();
            bt.push_back(b.ms);
            bm.push_back(b.kib);
            vt.push_back(v.ms);
            vm.push_back(v.kib);
        }

        const double rt = median(vt) / median(bt), rm = median(vm) / median(bm);
        std::printf("runs each, alternately: %d\n", runs);
        std::printf("%-34s %12s %16s\n", "median of", "start (ms)", "peak RSS (KiB)");
        std::printf("%-34s %12.2f %16.0f\n", "bare SDL2 window (shown)", median(bt), median(bm));
        std::printf("%-34s %12.2f %16.0f\n", "velmora (first command prompt)", median(vt),
                    median(vm));
        std::printf("%-34s %12.3f %16.3f\n", "ratio velmora / bare", rt, rm);
        std::printf("within 1.25: start %s, memory %s\n", rt <= 1.25 ? "yes" : "NO",
                    rm <= 1.25 ? "yes" : "NO");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_startup: %s\n", e.what());
        return 1;
    }
    return 0;
}
