// The drawing-file writer: one text line per primitive that was not removed, in table order,
// built once into one block and handed whole to the safe file writer.
#include "drawing_file/salva_prim.h"

#include "console/pause.h"
#include "drawing_file/primitive_line.h"
#include "run/run_globals.h"
#include "sys/safe_file.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

[[noreturn]] void falha_escrita() {
    std::printf(">> Erro na escrita do arquivo de desenho!\n\n");
    pausa_shell("Pause");
    std::exit(0);
}

struct libera_bloco {
    void operator()(char* p) const { std::free(p); }
};
using t_bloco = std::unique_ptr<char, libera_bloco>;

// Room for the longest line of every record. The pages past the text's end are never touched,
// so they cost no memory; where the system will not promise that much, the exact size is
// counted first.
t_bloco reserva_texto(int tprim) {
    const std::size_t registros = tprim > 0 ? static_cast<std::size_t>(tprim) : 0;
    if (char* p = static_cast<char*>(std::malloc(registros * TAM_LINHA_MAX + 1))) return t_bloco(p);
    std::size_t tamanho = 0;
    char linha[TAM_LINHA_MAX];
    for (std::size_t i = 0; i < registros; ++i)
        tamanho += formata_primitiva(linha, TP[i]);
    return t_bloco(static_cast<char*>(std::malloc(tamanho + 1)));
}

} // namespace

void salva_prim(int tprim) {
    // Until the new content is whole, the old drawing file stays as it was; a write that
    // fails (a full disk, a size limit) is reported like a file that cannot be opened.
    std::fflush(stdout); // what the console said, "Salvando Desenho..." too, shows before the wait
    const t_bloco texto = reserva_texto(tprim);
    if (texto == nullptr) falha_escrita();
    std::size_t usado = 0;
    for (int i = 0; i < tprim; ++i)
        usado += formata_primitiva(texto.get() + usado, TP[i]);
    if (replace_file("desenho.txt", std::string_view(texto.get(), usado)) != WriteOutcome::written)
        falha_escrita();
}
