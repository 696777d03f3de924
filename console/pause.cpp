// The shell pause, waited for here rather than through a shell: one fresh key press at a
// terminal, one fresh line from a pipe or a file.
#include "console/pause.h"

#include <cerrno>
#include <cstdio>
#include <stdio_ext.h>
#include <unistd.h>

#include "console/terminal.h"
#include "console/token_reader.h"

namespace {

constexpr const char* AVISO_PAUSA = "Pressione qualquer tecla para continuar. . . ";

// A line from a pipe or a file: the rest of a line already begun is not the answer.
void espera_linha() {
    if (linha_iniciada() && !descarta_linha(stdin)) return;
    descarta_linha(stdin);
}

// One key at the terminal. Keys typed before the prompt do not count: what stdio holds is
// dropped, and what the terminal holds goes as its settings change, before the prompt is shown,
// so that a key typed as soon as the prompt is seen is never dropped with them.
bool terminal_pronto_para_tecla() {
    __fpurge(stdin);
    return terminal_em_modo_tecla();
}

void espera_tecla() {
    char tecla;
    ssize_t lido;
    do
        lido = read(STDIN_FILENO, &tecla, 1);
    while (lido < 0 && errno == EINTR);
    terminal_em_modo_dialogo();
}

} // namespace

void pausa_shell() {
    std::fflush(stdout);
    const bool por_tecla = isatty(STDIN_FILENO) && terminal_pronto_para_tecla();
    std::fputs(AVISO_PAUSA, stdout);
    std::fflush(stdout);
    if (por_tecla)
        espera_tecla();
    else
        espera_linha();
    std::fputs("\n", stdout);
    std::fflush(stdout);
}
