// The drawing-file writer: one text line per primitive that was not removed, in table order.
#include "drawing_file/salva_prim.h"

#include "console/pause.h"
#include "drawing_file/linha_primitiva.h"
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

// The lines are gathered into blocks of this size and handed to the stream whole.
constexpr std::size_t TAM_BLOCO = std::size_t{64} * 1024;

bool escreve_bloco(std::FILE* f, const char* bloco, std::size_t tam) {
    return std::fwrite(bloco, 1, tam, f) == tam;
}

} // namespace

void salva_prim(int tprim) {
    // Until the new content is whole, the old drawing file stays as it was; a write that
    // fails (a full disk, a size limit) is reported like a file that cannot be opened.
    std::fflush(stdout); // what the console said, "Salvando Desenho..." too, shows before the wait
    t_substituto novo;
    if (!abre_substituto("desenho.txt", &novo)) falha_escrita();
    static char bloco[TAM_BLOCO];
    std::size_t usado = 0;
    bool ok = true;
    for (int i = 0; i < tprim && ok; ++i) {
        if (TAM_BLOCO - usado < TAM_LINHA_MAX) {
            ok = escreve_bloco(novo.f, bloco, usado);
            usado = 0;
        }
        usado += formata_primitiva(bloco + usado, TP[i]);
    }
    if (!ok || !escreve_bloco(novo.f, bloco, usado)) {
        descarta_substituto(&novo);
        falha_escrita();
    }
    if (!conclui_substituto(&novo)) falha_escrita();
}
