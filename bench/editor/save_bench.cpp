// Saving the drawing: salva_prim over growing tables, against the same lines written
// straight into the file (no temporary, no sync, no rename) to show what a safe save costs.
#include "drawing_file/salva_prim.h"
#include "run/run_globals.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A table like a real drawing: lines, rectangles, circles and a few removed records.
std::vector<t_primitivas> make_table(int n) {
    std::vector<t_primitivas> t(n);
    const char kinds[] = {'L', 'R', 'C', 'L', 'X'};
    for (int i = 0; i < n; ++i)
        t[i] = {kinds[i % 5], i % 640, i % 480, (i * 7) % 640, (i * 13) % 480, i % 300, i % 256};
    return t;
}

// Each benchmark works in a directory of its own under TMPDIR (or /tmp).
struct WorkDir {
    std::string path, old;
    WorkDir() {
        const char* base = std::getenv("TMPDIR");
        path = std::string(base ? base : "/tmp") + "/velmora-bench-XXXXXX";
        if (!mkdtemp(path.data())) std::abort();
        char buf[4096];
        old = getcwd(buf, sizeof buf) ? buf : ".";
        if (chdir(path.c_str()) != 0) std::abort();
    }
    ~WorkDir() {
        std::remove("desenho.txt");
        if (chdir(old.c_str()) != 0) std::abort();
        rmdir(path.c_str());
    }
};

void BM_salva_prim(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    std::vector<t_primitivas> table = make_table(n);
    TP = table.data();
    MaxPrim = n;
    WorkDir dir;
    for (auto _ : state)
        salva_prim(n);
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["per_record"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    TP = nullptr;
}

void BM_plain_write(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    std::vector<t_primitivas> table = make_table(n);
    WorkDir dir;
    for (auto _ : state) {
        std::FILE* f = std::fopen("desenho.txt", "w");
        for (const t_primitivas& p : table) {
            if (p.tipo == 'L' || p.tipo == 'R')
                std::fprintf(f, "%c %d %d %d %d %d\n", p.tipo, p.x1, p.y1, p.x2, p.y2, p.c);
            if (p.tipo == 'C') std::fprintf(f, "%c %d %d %d %d\n", p.tipo, p.x1, p.y1, p.r, p.c);
        }
        std::fclose(f);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["per_record"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_salva_prim)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_plain_write)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
