// The shell pause. Windows has the shell's own "pause" command; elsewhere we wait the same
// way ourselves: one fresh key press at a terminal, one fresh line from a pipe or a file.
#include "console/pause.h"

#include <cstdio>
#include <cstdlib>

#ifndef _WIN32
#include <cerrno>
#include <csignal>
#include <stdio_ext.h>
#include <termios.h>
#include <unistd.h>

#include "console/token_reader.h"
#endif

#ifndef _WIN32
namespace {

constexpr const char* AVISO_PAUSA = "Pressione qualquer tecla para continuar. . . ";

// The terminal's settings while a key is awaited, so that every way out can give them back.
termios terminal_original;
volatile std::sig_atomic_t terminal_alterado = 0;

void restaura_terminal() {
    if (terminal_alterado) tcsetattr(STDIN_FILENO, TCSAFLUSH, &terminal_original);
    terminal_alterado = 0;
}

// The window can end the process while we wait: quick_exit runs this.
void restaura_ao_sair() {
    restaura_terminal();
}

constexpr int SINAIS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction acoes_anteriores[sizeof SINAIS / sizeof SINAIS[0]];

void restaura_e_repete(int sinal) {
    restaura_terminal();
    std::signal(sinal, SIG_DFL);
    std::raise(sinal);
}

// A line from a pipe or a file: the rest of a line already begun is not the answer.
void espera_linha() {
    if (linha_iniciada() && !descarta_linha(stdin)) return;
    descarta_linha(stdin);
}

void espera_tecla() {
    if (tcgetattr(STDIN_FILENO, &terminal_original) != 0) {
        espera_linha();
        return;
    }
    static bool registrado = false;
    if (!registrado) registrado = at_quick_exit(restaura_ao_sair) == 0;

    struct sigaction acao {};
    acao.sa_handler = restaura_e_repete;
    sigemptyset(&acao.sa_mask);
    for (std::size_t i = 0; i < sizeof SINAIS / sizeof SINAIS[0]; ++i)
        sigaction(SINAIS[i], &acao, &acoes_anteriores[i]);

    // Keys typed before the prompt do not count: drop what stdio and the terminal hold.
    __fpurge(stdin);
    termios bruto = terminal_original;
    bruto.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    bruto.c_cc[VMIN] = 1;
    bruto.c_cc[VTIME] = 0;
    terminal_alterado = 1;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &bruto);

    char tecla;
    ssize_t lido;
    do
        lido = read(STDIN_FILENO, &tecla, 1);
    while (lido < 0 && errno == EINTR);

    // TCSAFLUSH also drops the rest of a key that sends several bytes.
    restaura_terminal();
    for (std::size_t i = 0; i < sizeof SINAIS / sizeof SINAIS[0]; ++i)
        sigaction(SINAIS[i], &acoes_anteriores[i], nullptr);
}

} // namespace
#endif

void pausa_shell(const char* comando) {
    std::fflush(stdout);
#ifdef _WIN32
    std::system(comando);
#else
    (void)comando; // "Pause" and "PAUSE" wait alike here
    std::fputs(AVISO_PAUSA, stdout);
    std::fflush(stdout);
    if (isatty(STDIN_FILENO))
        espera_tecla();
    else
        espera_linha();
    std::fputs("\n", stdout);
    std::fflush(stdout);
#endif
}
