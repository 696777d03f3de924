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
// dropped here, what the terminal holds as its settings change.
void espera_tecla() {
    __fpurge(stdin);
    if (!terminal_em_modo_tecla()) {
        espera_linha();
        return;
    }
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
    std::fputs(AVISO_PAUSA, stdout);
    std::fflush(stdout);
    if (isatty(STDIN_FILENO))
        espera_tecla();
    else
        espera_linha();
    std::fputs("\n", stdout);
    std::fflush(stdout);
}
