// One round of the save benchmark: the drawing file of N records written by salva_prim and by
// the fprintf writer it replaced (same replacement of the file, same table), in the order given,
// and the two files compared byte for byte.
// Usage: save_probe DIR N new-first|old-first
// Prints "OLD_MS NEW_MS IDENTICAL" on one line (IDENTICAL is 1 or 0); exits 1 on failure.
#include "drawing_file/salva_prim.h"
#include "run/run_globals.h"
#include "sys/safe_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

double now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A table like a real drawing, with negative and large fields too and a few removed records.
std::vector<t_primitivas> make_table(int n) {
    std::vector<t_primitivas> t(static_cast<std::size_t>(n));
    const char kinds[] = {'L', 'R', 'C', 'L', 'X', 'R', 'C'};
    for (int i = 0; i < n; ++i)
        t[std::size_t(i)] = {kinds[i % 7],  i % 640,        i % 480 - (i % 3 == 0 ? 7 : 0),
                             (i * 7) % 640, (i * 13) % 480, i % 300 * (i % 11 == 0 ? 100000 : 1),
                             i % 256};
    return t;
}

// The writer as it was: one fprintf per line into a memory stream, handed to the same writer.
bool save_with_fprintf(int tprim) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* f = open_memstream(&text, &size);
    if (f == nullptr) return false;
    bool ok = true;
    for (int i = 0; i < tprim && ok; ++i) {
        const t_primitivas& p = TP[i];
        if (p.tipo == PRIM_LINHA || p.tipo == PRIM_RETANGULO)
            ok = std::fprintf(f, "%c %d %d %d %d %d\n", p.tipo, p.x1, p.y1, p.x2, p.y2, p.c) >= 0;
        if (p.tipo == PRIM_CIRCULO)
            ok = std::fprintf(f, "%c %d %d %d %d\n", p.tipo, p.x1, p.y1, p.r, p.c) >= 0;
    }
    ok = std::fclose(f) == 0 && ok &&
         replace_file("desenho.txt", std::string_view(text, size)) == WriteOutcome::written;
    std::free(text);
    return ok;
}

std::string contents() {
    std::ifstream f("desenho.txt", std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 || chdir(argv[1]) != 0) {
        std::fprintf(stderr, "usage: %s DIR N new-first|old-first\n", argv[0]);
        return 1;
    }
    const int n = std::atoi(argv[2]);
    std::vector<t_primitivas> table = make_table(n);
    TP = table.data();
    MaxPrim = n;
    const bool new_first = std::strcmp(argv[3], "new-first") == 0;
    double old_ms = 0, new_ms = 0;
    std::string old_text, new_text;
    for (int step = 0; step < 2; ++step) {
        const bool run_new = (step == 0) == new_first;
        const double t0 = now_ms();
        if (run_new)
            salva_prim(n);
        else if (!save_with_fprintf(n))
            return 1;
        const double ms = now_ms() - t0;
        (run_new ? new_ms : old_ms) = ms;
        (run_new ? new_text : old_text) = contents();
    }
    std::remove("desenho.txt");
    std::printf("%.3f %.3f %d\n", old_ms, new_ms, old_text == new_text ? 1 : 0);
    return 0;
}
