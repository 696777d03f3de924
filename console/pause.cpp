// The shell pause, waited for here rather than through a shell: one fresh key press at a
// terminal, one fresh line from a pipe or a file.
#include "console/pause.h"

#include <cstdio>
#include <cstdlib>

#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <stdio_ext.h>
#include <termios.h>
#include <unistd.h>

#include "console/token_reader.h"
#include "sys/ending_signals.h"

namespace {

constexpr const char* AVISO_PAUSA = "Pressione qualquer tecla para continuar. . . ";

// The terminal's settings while a key is awaited, so that every way out can give them back.
termios terminal_original;
volatile std::sig_atomic_t terminal_alterado = 0;

void restaura_terminal() {
    if (terminal_alterado) tcsetattr(STDIN_FILENO, TCSAFLUSH, &terminal_original);
    terminal_alterado = 0;
}

// The actions the wait replaced, by signal number; only default actions are replaced, so a
// signal ignored since the start (nohup) stays ignored.
TakenOver tratadores;
termios terminal_bruto;

void restaura_e_repete(int sinal) {
    restaura_terminal();
    std::signal(sinal, SIG_DFL);
    std::raise(sinal); // delivered, with the default action, once this handler returns
}

// Stopped with the terminal as it was; on SIGCONT the key wait goes on in raw mode again.
void suspende(int sinal) {
    const int erro = errno;
    const bool alterado = terminal_alterado != 0;
    restaura_terminal();
    struct sigaction nossa {};
    sigaction(sinal, nullptr, &nossa);
    std::signal(sinal, SIG_DFL);
    sigset_t so_este;
    sigemptyset(&so_este);
    sigaddset(&so_este, sinal);
    pthread_sigmask(SIG_UNBLOCK, &so_este, nullptr);
    std::raise(sinal); // stops here until SIGCONT
    sigaction(sinal, &nossa, nullptr);
    if (alterado) {
        terminal_alterado = 1;
        tcsetattr(STDIN_FILENO, TCSANOW, &terminal_bruto);
    }
    errno = erro;
}

void instala_tratadores() {
    for_each_ending_signal(
        [](int sinal) { take_over_if_default(tratadores, sinal, restaura_e_repete); });
    take_over_if_default(tratadores, SIGTSTP, suspende);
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
    // The window can end the process while we wait: quick_exit gives the terminal back.
    static bool registrado = false;
    if (!registrado) registrado = at_quick_exit(restaura_terminal) == 0;

    terminal_bruto = terminal_original;
    terminal_bruto.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    terminal_bruto.c_cc[VMIN] = 1;
    terminal_bruto.c_cc[VTIME] = 0;
    instala_tratadores();

    // Keys typed before the prompt do not count: drop what stdio and the terminal hold.
    __fpurge(stdin);
    terminal_alterado = 1;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &terminal_bruto);

    char tecla;
    ssize_t lido;
    do
        lido = read(STDIN_FILENO, &tecla, 1);
    while (lido < 0 && errno == EINTR);

    // TCSAFLUSH also drops the rest of a key that sends several bytes.
    restaura_terminal();
    give_back(tratadores);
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
