// The one handler of the stops and the continue, and the put-rights it runs. Everything the
// handlers do is async-signal-safe: atomics, sigaction, pthread_sigmask, raise, and the
// put-rights, which must be.
#include "sys/stop_signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <pthread.h>

namespace {

constexpr int STOPS[] = {SIGTSTP, SIGTTIN, SIGTTOU};

struct PutRight {
    void (*before_stop)();
    void (*after_continue)();
};
constexpr int ROOM = 8;
PutRight noted[ROOM];
std::atomic<int> count{0}; // the entries below it are written
std::mutex noting;         // one noter at a time

std::atomic<bool> under_way{false}, continued{false};

// A stretch this thread is in, and a stop that came during it.
__attribute__((tls_model("initial-exec"))) thread_local volatile std::sig_atomic_t holding = 0;
__attribute__((tls_model("initial-exec"))) thread_local volatile std::sig_atomic_t deferred = 0;

void before_stop() {
    const int n = count.load(std::memory_order_acquire);
    for (int i = 0; i < n; ++i)
        if (noted[i].before_stop) noted[i].before_stop();
}

void after_continue() {
    const int n = count.load(std::memory_order_acquire);
    for (int i = 0; i < n; ++i)
        if (noted[i].after_continue) noted[i].after_continue();
}

void on_stop(int signal);

struct sigaction handler_for(void (*f)(int)) {
    struct sigaction a {};
    a.sa_handler = f;
    a.sa_flags = SA_RESTART; // a read of the console goes on after the continue
    sigemptyset(&a.sa_mask);
    for (int s : STOPS)
        sigaddset(&a.sa_mask, s); // one stop at a time
    return a;
}

void on_stop(int signal) {
    const int saved_errno = errno;
    if (holding > 0) {
        deferred = signal; // it comes again at the stretch's end
        errno = saved_errno;
        return;
    }
    under_way = true;
    before_stop();
    continued = false;
    // The stop itself, by the default action; our handler again once it has gone on.
    struct sigaction by_default {};
    by_default.sa_handler = SIG_DFL;
    sigemptyset(&by_default.sa_mask);
    sigaction(signal, &by_default, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal); // stops here until SIGCONT, whose handler runs as this returns
    const struct sigaction ours = handler_for(on_stop);
    sigaction(signal, &ours, nullptr);
    if (!continued) after_continue(); // dropped: nothing stopped, so all is set again now
    under_way = false;
    errno = saved_errno;
}

// Only a signal at its default; one ignored or handled elsewhere is left as it is.
void take_over_if_default(int signal, void (*handler)(int)) {
    struct sigaction now {};
    if (sigaction(signal, nullptr, &now) != 0 || (now.sa_flags & SA_SIGINFO) != 0 ||
        now.sa_handler != SIG_DFL)
        return;
    const struct sigaction ours = handler_for(handler);
    sigaction(signal, &ours, nullptr);
}

void on_continue(int) {
    const int saved_errno = errno;
    continued = true;
    after_continue();
    errno = saved_errno;
}

} // namespace

bool note_stop_put_right(void (*before)(), void (*after)()) {
    const std::lock_guard<std::mutex> g(noting);
    const int n = count.load(std::memory_order_relaxed);
    for (int i = 0; i < n; ++i)
        if (noted[i].before_stop == before && noted[i].after_continue == after) return true;
    if (n == ROOM) return false;
    noted[n] = {before, after};
    count.store(n + 1, std::memory_order_release);
    return true;
}

void take_over_stop_signals() {
    static std::once_flag once;
    std::call_once(once, [] { // for the rest of the run: never given back
        for (int s : STOPS)
            take_over_if_default(s, on_stop);
        take_over_if_default(SIGCONT, on_continue);
    });
}

bool stop_under_way() {
    return under_way.load();
}

void stop_hold() {
    holding = holding + 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

void stop_release() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    holding = holding - 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (holding > 0 || deferred == 0) return;
    const int signal = deferred;
    deferred = 0;
    raise(signal);
}
