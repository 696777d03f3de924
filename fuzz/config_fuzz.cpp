// Any bytes as "editor-cfg.txt": the reader gives 0 or 1 and never stores a colour out of range.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "run/config.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static char dir[] = "/tmp/velmora-fuzz-cfg-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen("editor-cfg.txt", "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    int maxp = -1, corf = -1, corp = -1;
    int r = le_arqcfg(&maxp, &corf, &corp);
    if (r != 0 && r != 1) std::abort();
    if (corf != -1 && (corf < 0 || corf > 255)) std::abort();
    if (corp != -1 && (corp < 0 || corp > 255)) std::abort();
    return 0;
}
