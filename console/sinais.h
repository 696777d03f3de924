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
