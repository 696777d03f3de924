// The signals whose default action ends the process, for the code that must put something right
// (the terminal, an unfinished file) before that.
#pragma once
#include <csignal>

// Ending by default; the real-time signals (SIGRTMIN..SIGRTMAX) end it too.
inline constexpr int ENDING_SIGNALS[] = {
    SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,   SIGALRM, SIGPIPE,
    SIGPOLL, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGSTKFLT, SIGPWR,
};

// Calls f(signal) for every signal above and every real-time one.
template <typename F> void for_each_ending_signal(F f) {
    for (int s : ENDING_SIGNALS)
        f(s);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
        f(s);
}

// The signals whose default action a handler of ours has taken over, and the actions to put
// back. A signal not at its default (ignored under nohup, or handled by someone else) is left
// as it is.
struct TakenOver {
    struct sigaction previous[_NSIG];
    bool replaced[_NSIG];
};

// flags: the handler's (SA_RESTART, for one that returns to a read it interrupted).
inline void take_over_if_default(TakenOver& t, int signal, void (*handler)(int), int flags = 0) {
    struct sigaction now {};
    if (sigaction(signal, nullptr, &now) != 0 || now.sa_handler != SIG_DFL ||
        (now.sa_flags & SA_SIGINFO) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    t.replaced[signal] = sigaction(signal, &action, &t.previous[signal]) == 0;
}

inline void give_back(TakenOver& t) {
    for (int signal = 1; signal < _NSIG; ++signal) {
        if (t.replaced[signal]) sigaction(signal, &t.previous[signal], nullptr);
        t.replaced[signal] = false;
    }
}
