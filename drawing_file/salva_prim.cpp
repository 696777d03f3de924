// The drawing-file writer: one text line per primitive that was not removed, in table order,
// built once into one block and handed whole to the safe file writer.
#include "drawing_file/salva_prim.h"

#include "console/pause.h"
#include "drawing_file/primitive_line.h"
#include "run/run_globals.h"
#include "sys/safe_file.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

[[noreturn]] void falha_escrita() {
    std::printf(">> Erro na escrita do arquivo de desenho!\n\n");
    pausa_shell(); // the shell's "Pause"
    std::exit(0);
}

// The text's block, kept from one save to the next, so that a save no larger than the last
// finds its pages already there. It has room for the longest line of every record; the pages
// past the text's end are never touched and cost no memory. Where the system will not promise
// that much, the text's exact size is counted first.
char* bloco = nullptr;
std::size_t tam_bloco = 0;

char* reserva_texto(int tprim) {
    const std::size_t registros = tprim > 0 ? static_cast<std::size_t>(tprim) : 0;
    std::size_t tamanho = registros * TAM_LINHA_MAX + 1;
    if (tamanho <= tam_bloco) return bloco;
    char* novo = static_cast<char*>(std::malloc(tamanho));
    if (novo == nullptr) {
        tamanho = 1;
        char linha[TAM_LINHA_MAX];
        for (std::size_t i = 0; i < registros; ++i)
            tamanho += formata_primitiva(linha, TP[i]);
        if (tamanho <= tam_bloco) return bloco;
        novo = static_cast<char*>(std::malloc(tamanho));
        if (novo == nullptr) return nullptr;
    }
    std::free(bloco);
    bloco = novo;
    tam_bloco = tamanho;
    return bloco;
}

} // namespace

void salva_prim(int tprim) {
    // Until the new content is whole, the old drawing file stays as it was; a write that
    // fails (a full disk, a size limit) is reported like a file that cannot be opened.
    std::fflush(stdout); // what the console said, "Salvando Desenho..." too, shows before the wait
    char* const texto = reserva_texto(tprim);
    if (texto == nullptr) falha_escrita();
    std::size_t usado = 0;
    for (int i = 0; i < tprim; ++i)
        usado += formata_primitiva(texto + usado, TP[i]);
    if (replace_file("desenho.txt", std::string_view(texto, usado)) != WriteOutcome::written)
        falha_escrita();
}
