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

// A block for the text of records 0..tprim-1, with room for the longest line of every record;
// the pages past the text's end are never touched and cost no memory. Where the system will not
// promise that much, the text's exact size is counted first.
char* reserva_texto(int tprim) {
    const std::size_t registros = tprim > 0 ? static_cast<std::size_t>(tprim) : 0;
    if (char* bloco = static_cast<char*>(std::malloc(registros * TAM_LINHA_MAX + 1))) return bloco;
    std::size_t tamanho = 1;
    char linha[TAM_LINHA_MAX];
    for (std::size_t i = 0; i < registros; ++i)
        tamanho += formata_primitiva(linha, TP[i]);
    return static_cast<char*>(std::malloc(tamanho));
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
    const bool salvo =
        replace_file("desenho.txt", std::string_view(texto, usado)) == WriteOutcome::written;
    std::free(texto);
    if (!salvo) falha_escrita();
}
