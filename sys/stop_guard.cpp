// The stop guard: a handler for the terminal's stop signals, installed only while a thread holds
// something, that asks that thread to let go and then stops the process by the action that was
// there before it. Everything the handler does is async-signal-safe: atomics, write, poll, read,
// clock_gettime, sigaction, pthread_sigmask, raise.
#include "sys/stop_guard.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

constexpr int STOPS[] = {SIGTSTP, SIGTTIN, SIGTTOU};
constexpr int COUNT = 3;
// The longest a stop waits for the holding thread's word: one that is stuck (a display that
// does not answer) does not keep the user's Ctrl+Z from stopping the process.
constexpr long ANSWER_MS = 1000;

std::atomic<int> wake{-1}; // the holding thread's eventfd while armed
int answer = -1;           // the thread's word: made at the first arming, kept to the end
std::atomic<bool> asked{false}, stopping{false};

// The actions the guard took over, by STOPS' order.
struct sigaction previous[COUNT];

// The thread's stretch that a stop must not break into, and a stop that came during it.
__attribute__((tls_model("initial-exec"))) thread_local volatile std::sig_atomic_t holding = 0;
__attribute__((tls_model("initial-exec"))) thread_local volatile std::sig_atomic_t deferred = 0;

int index_of(int signal) {
    for (int i = 0; i < COUNT; ++i)
        if (STOPS[i] == signal) return i;
    return -1;
}

void on_stop(int signal);

bool is_ours(const struct sigaction& a) {
    return (a.sa_flags & SA_SIGINFO) == 0 && a.sa_handler == on_stop;
}

// The guard's action on one signal, the action there before kept; an ignored signal is left.
void take(int i) {
    struct sigaction now {};
    if (sigaction(STOPS[i], nullptr, &now) != 0) return;
    if (is_ours(now)) return; // taken already (a stop put it back in place)
    if ((now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_IGN) return;
    previous[i] = now;
    struct sigaction a {};
    a.sa_handler = on_stop;
    a.sa_flags = SA_RESTART; // the console's reads go on after the continue
    sigemptyset(&a.sa_mask);
    for (int s : STOPS)
        sigaddset(&a.sa_mask, s);
    sigaction(STOPS[i], &a, nullptr);
}

// The action there before, where the guard's is still in place; the thread that disarms and a
// stop may both do it, to the same end.
void put_back(int i) {
    struct sigaction now {};
    if (sigaction(STOPS[i], nullptr, &now) == 0 && is_ours(now))
        sigaction(STOPS[i], &previous[i], nullptr);
}

long now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return long(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The holding thread's word, or the end of the time given to it.
void await_answer() {
    const long end = now_ms() + ANSWER_MS;
    for (long left = ANSWER_MS; left > 0; left = end - now_ms()) {
        pollfd p{answer, POLLIN, 0};
        const int n = poll(&p, 1, int(left));
        if (n > 0) {
            std::uint64_t count = 0;
            if (read(answer, &count, sizeof count) < 0) {
            } // drained, or drained already by the next arming
            return;
        }
        if (n < 0 && errno != EINTR) return;
    }
}

void on_stop(int signal) {
    const int saved_errno = errno;
    const int i = index_of(signal);
    if (holding > 0) {
        deferred = signal; // raised again at the stretch's end
        errno = saved_errno;
        return;
    }
    stopping = true;
    if (const int fd = wake.load(); fd >= 0) {
        asked = true;
        const std::uint64_t one = 1;
        if (write(fd, &one, sizeof one) < 0) {
        } // a full counter has woken the thread already
        await_answer();
    }
    // The stop itself, by the action that was there before the guard's: the default stops the
    // process here; a handler that was there (the console's) runs now and stops it itself.
    if (i >= 0) put_back(i);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    // Gone on after SIGCONT (or not stopped at all: the default drops a terminal stop for a
    // process group that no shell can continue). Still armed when the thread did not answer.
    if (i >= 0 && wake.load() >= 0) take(i);
    stopping = false;
    errno = saved_errno;
}

} // namespace

bool stop_guard_arm(int wake_fd) {
    if (answer < 0) answer = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (answer < 0 || wake_fd < 0) return false;
    std::uint64_t stale = 0;
    if (read(answer, &stale, sizeof stale) < 0) {
    } // nothing left from a stop whose wait ran out: as it should be
    asked = false;
    // The descriptor before the handlers: a stop that finds the handler finds it too.
    wake = wake_fd;
    for (int i = 0; i < COUNT; ++i)
        take(i);
    return true;
}

void stop_guard_disarm() {
    wake = -1;
    for (int i = 0; i < COUNT; ++i)
        put_back(i);
}

bool stop_guard_asked() {
    return asked.exchange(false);
}

void stop_guard_answer() {
    const std::uint64_t one = 1;
    if (answer >= 0 && write(answer, &one, sizeof one) < 0) {
    } // a full counter has answered already
}

bool stop_guard_stopping() {
    return stopping.load();
}

void stop_guard_hold() {
    holding = holding + 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

void stop_guard_release() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    holding = holding - 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (holding > 0 || deferred == 0) return;
    const int signal = deferred;
    deferred = 0;
    raise(signal);
}
