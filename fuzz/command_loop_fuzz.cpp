// Any bytes as the console of an editing session, with clicks on a small grid so that
// removals meet records: the loop returns, within the table, and leaves the table sound. Each
// pick is answered at once on the loop's own thread, so a run costs no thread hand-off.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "editor/command_loop.h"
#include "kit/graphics.h"
#include "kit/headless/headless.h"
#include "run/run_globals.h"

namespace {

constexpr int MAX_CAPACITY = 8;
bool sound_record(const t_primitivas& p) {
    bool tipo = p.tipo == 'L' || p.tipo == 'R' || p.tipo == 'C' || p.tipo == 'X';
    return tipo && p.c >= 0 && p.c <= 255 && p.r >= 0;
}

// Pick k on an 8 x 8 grid that visits every point, so that removals find what was inserted.
bool grid_pick(unsigned k, int* x, int* y) {
    *x = static_cast<int>(k * 3 % 8);
    *y = static_cast<int>(k * 5 % 8);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static char dir[] = "/tmp/velmora-fuzz-loop-XXXXXX"; // for anything the loop would write
    if (!mkdtemp(dir) || chdir(dir) != 0) std::abort();
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The console is the input's bytes in memory, read as the standard input (no file between).
    // fmemopen wants one byte at least: a lone blank reads as no token, like an empty input.
    static char blank[] = " ";
    std::FILE* const console = size > 1
                                   ? fmemopen(const_cast<std::uint8_t*>(data + 1), size - 1, "r")
                                   : fmemopen(blank, 1, "r");
    if (!console) std::abort();
    std::FILE* const real_stdin = stdin;
    stdin = console;

    // Exactly the capacity, so that a write past the table is caught by the sanitizer.
    MaxPrim = data[0] % (MAX_CAPACITY + 1);
    TP = static_cast<t_primitivas*>(std::calloc(MaxPrim > 0 ? MaxPrim : 1, sizeof(t_primitivas)));
    CorPrim = 15;
    headless_reset();
    headless_answer_picks(grid_pick);
    int used = editor_desenho();

    if (used < 0 || used > MaxPrim) std::abort();
    if (CorPrim < 0 || CorPrim > 255) std::abort();
    for (int i = 0; i < used; ++i)
        if (!sound_record(TP[i])) std::abort();
    std::free(TP);
    TP = nullptr;
    stdin = real_stdin;
    std::fclose(console);
    return 0;
}
