// The drawing-file writer: one text line per primitive that was not removed, in table order.
#include "drawing_file/salva_prim.h"

#include "console/pause.h"
#include "drawing_file/substitui_arquivo.h"
#include "run/run_globals.h"

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void falha_escrita() {
    std::printf(">> Erro na escrita do arquivo de desenho!\n\n");
    pausa_shell("Pause");
    std::exit(0);
}

// A line or rectangle carries both points, a circle its centre and radius.
int escreve_primitiva(std::FILE* f, const t_primitivas& p) {
    if (p.tipo == PRIM_LINHA || p.tipo == PRIM_RETANGULO)
        return std::fprintf(f, "%c %d %d %d %d %d\n", p.tipo, p.x1, p.y1, p.x2, p.y2, p.c);
    if (p.tipo == PRIM_CIRCULO)
        return std::fprintf(f, "%c %d %d %d %d\n", p.tipo, p.x1, p.y1, p.r, p.c);
    return 0;
}

} // namespace

void salva_prim(int tprim) {
    // Until the new content is whole, the old drawing file stays as it was; a write that
    // fails (a full disk, a size limit) is reported like a file that cannot be opened.
    std::fflush(stdout); // what the console said, "Salvando Desenho..." too, shows before the wait
    t_substituto novo;
    if (!abre_substituto("desenho.txt", &novo)) falha_escrita();
    for (int i = 0; i < tprim; ++i) {
        if (escreve_primitiva(novo.f, TP[i]) < 0) {
            descarta_substituto(&novo);
            falha_escrita();
        }
    }
    if (!conclui_substituto(&novo)) falha_escrita();
}
