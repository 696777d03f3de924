// Any bytes as the console of an editing session, with clicks on a small grid so that
// removals meet records: the loop returns, within the table, and leaves the table sound.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "editor/command_loop.h"
#include "kit/graphics.h"
#include "kit/headless/headless.h"
#include "run/run_globals.h"
#include "tests/support/mouse_player.h"

namespace {

constexpr int MAX_CAPACITY = 8;
bool sound_record(const t_primitivas& p) {
    bool tipo = p.tipo == 'L' || p.tipo == 'R' || p.tipo == 'C' || p.tipo == 'X';
    return tipo && p.c >= 0 && p.c <= 255 && p.r >= 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static char dir[] = "/tmp/velmora-fuzz-loop-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) std::abort();
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::FILE* f = std::fopen("console.txt", "wb");
    if (!f) std::abort();
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    if (!std::freopen("console.txt", "r", stdin)) std::abort();

    // Exactly the capacity, so that a write past the table is caught by the sanitizer.
    MaxPrim = data[0] % (MAX_CAPACITY + 1);
    TP = static_cast<t_primitivas*>(std::calloc(MaxPrim > 0 ? MaxPrim : 1, sizeof(t_primitivas)));
    CorPrim = 15;
    headless_reset();
    MousePlayer mouse([](std::size_t k) { return Point{int(k * 3 % 8), int(k * 5 % 8)}; }, false);
    int used = editor_desenho();
    mouse.stop();

    if (used < 0 || used > MaxPrim) std::abort();
    if (CorPrim < 0 || CorPrim > 255) std::abort();
    for (int i = 0; i < used; ++i)
        if (!sound_record(TP[i])) std::abort();
    std::free(TP);
    TP = nullptr;
    return 0;
}
