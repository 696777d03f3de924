// The console's terminal settings: the terminal's own, kept from before the first change, and
// the dialogue's or the key wait's put over them. Every way out gives the terminal's own back:
// the clean-up registry runs the put-right at exit, at quick_exit and on the ending signals;
// the stops' one handler gives them back before a stop and sets them again at the continue.
#include "console/terminal.h"

#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include "sys/cleanup_registry.h"
#include "sys/stop_signals.h"

namespace {

enum Modo { NENHUM, DIALOGO, TECLA };

termios proprias;                         // the terminal's own settings, once kept
volatile std::sig_atomic_t guardadas = 0; // proprias holds them
volatile std::sig_atomic_t modo = NENHUM; // the settings the dialogue wants now
volatile std::sig_atomic_t alterado = 0;  // the terminal holds ours

// Settings may be changed by the job in the foreground only; a terminal that is not this
// process's controlling terminal has no jobs.
bool em_primeiro_plano() {
    const pid_t grupo = tcgetpgrp(STDIN_FILENO);
    return grupo == getpgrp() || (grupo < 0 && errno == ENOTTY);
}

// The wanted settings onto the terminal, the first change keeping its own. Async-signal-safe.
void aplica(int quando) {
    const int erro = errno;
    if (modo != NENHUM && em_primeiro_plano()) {
        if (!guardadas) guardadas = tcgetattr(STDIN_FILENO, &proprias) == 0;
        if (guardadas) {
            termios t = proprias;
            t.c_iflag &= ~static_cast<tcflag_t>(IXON);
            if (modo == TECLA) {
                t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
                t.c_cc[VMIN] = 1;
                t.c_cc[VTIME] = 0;
            }
            alterado = 1;
            tcsetattr(STDIN_FILENO, quando, &t);
        }
    }
    errno = erro;
}

// The terminal's own settings back. Async-signal-safe; from a job put in the background too,
// which SIGTTOU would otherwise stop.
void restaura() {
    if (!alterado) return;
    const int erro = errno;
    sigset_t ttou, antes;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &ttou, &antes);
    tcsetattr(STDIN_FILENO, TCSANOW, &proprias);
    alterado = 0;
    pthread_sigmask(SIG_SETMASK, &antes, nullptr);
    errno = erro;
}

// Continued: in the foreground now (fg), or still in the background (bg), where the settings
// wait for a continue in the foreground.
void continua() {
    aplica(TCSANOW);
}

} // namespace

void prepara_terminal() {
    if (modo != NENHUM || !isatty(STDIN_FILENO)) return;
    note_put_right(restaura);
    take_over_ending_signals(); // for the whole run: its span never ends
    // Stopped with the terminal as it was; the continue sets the dialogue's settings again.
    note_stop_put_right(restaura, continua);
    take_over_stop_signals();
    modo = DIALOGO;
    aplica(TCSANOW);
}

bool terminal_em_modo_tecla() {
    prepara_terminal();
    if (modo == NENHUM) return false;
    modo = TECLA;
    aplica(TCSAFLUSH); // in the background: once continued in the foreground
    return true;
}

void terminal_em_modo_dialogo() {
    if (modo == NENHUM) return;
    modo = DIALOGO;
    aplica(TCSAFLUSH);
}
