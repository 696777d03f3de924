// The run driver: configuration, the primitive table, editing, saving, the final pause.
#include <cstdio>
#include <cstdlib>

#include "console/pause.h"
#include "console/terminal.h"
#include "drawing_file/salva_prim.h"
#include "editor/command_loop.h"
#include "kit/program_backends.h"
#include "run/config.h"
#include "run/run_globals.h"
#include "sys/process_footing.h"

namespace {

[[noreturn]] void aborta_execucao() {
    std::printf("Abortando execucao...\n");
    pausa_shell(); // the shell's "Pause"
    std::exit(0);
}

// The table of MaxPrim zero-filled records; a capacity that gives no usable table
// ends the run before any window opens.
void cria_tabela() {
    if (MaxPrim < 0) {
        std::printf(">> Numero de primitivas invalido!\n\n");
        aborta_execucao();
    }
    // One record at least, so that a capacity of 0 still has a table to point to.
    TP = static_cast<t_primitivas*>(std::calloc(MaxPrim > 0 ? MaxPrim : 1, sizeof(t_primitivas)));
    if (TP == nullptr) {
        std::printf(">> Memoria insuficiente para as primitivas!\n\n");
        aborta_execucao();
    }
}

} // namespace

int main() {
    prepare_process();
    prepara_terminal();
    use_program_backends(); // the window systems the editor's window may open on
    std::printf(">> Velmora v1.0 <<\n");
    std::printf("\n");
    std::printf("Lendo Arquivo de Configuracao...\n");
    std::fflush(stdout); // each text is on the console before the next step, on a pipe too

    if (le_arqcfg(&MaxPrim, &CorFundo, &CorPrim) == 0) aborta_execucao();

    std::printf("Maximo de Primitivas: %d\n\n", MaxPrim);
    std::fflush(stdout);
    cria_tabela();
    TotPrim = 0;
    std::printf("Editando Desenho...\n");
    std::fflush(stdout);

    TotPrim = editor_desenho();

    std::printf("\n");
    std::printf("Salvando Desenho...\n");
    salva_prim(TotPrim);

    std::printf("\n");
    pausa_shell(); // the shell's "PAUSE"
    return 1;
}
