// The signals whose default action ends or stops the process while it waits at the console,
// for the code that must put something right (the terminal, an unfinished file) before that.
#pragma once
#include <csignal>

// Ending by default; the real-time signals (SIGRTMIN..SIGRTMAX) end it too.
inline constexpr int SINAIS_QUE_TERMINAM[] = {
    SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,   SIGALRM, SIGPIPE,
    SIGPOLL, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGSTKFLT, SIGPWR,
};

// Calls f(sinal) for every signal above and every real-time one.
template <typename F> void para_cada_sinal_que_termina(F f) {
    for (int s : SINAIS_QUE_TERMINAM)
        f(s);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
        f(s);
}

// The signals whose default action a handler of ours has taken over, and the actions to put
// back. A signal not at its default (ignored under nohup, or handled by someone else) is left
// as it is.
struct t_tratadores {
    struct sigaction anteriores[_NSIG];
    bool substituida[_NSIG];
};

inline void substitui_se_padrao(t_tratadores& t, int sinal, void (*tratador)(int)) {
    struct sigaction atual {};
    if (sigaction(sinal, nullptr, &atual) != 0 || atual.sa_handler != SIG_DFL ||
        (atual.sa_flags & SA_SIGINFO) != 0)
        return;
    struct sigaction acao {};
    acao.sa_handler = tratador;
    sigemptyset(&acao.sa_mask);
    t.substituida[sinal] = sigaction(sinal, &acao, &t.anteriores[sinal]) == 0;
}

inline void restaura_tratadores(t_tratadores& t) {
    for (int sinal = 1; sinal < _NSIG; ++sinal) {
        if (t.substituida[sinal]) sigaction(sinal, &t.anteriores[sinal], nullptr);
        t.substituida[sinal] = false;
    }
}
