// The temporary names' removal, and the put-rights, on an early end. A step blocks every signal in
// its thread and holds the step lock, so a handler never interrupts the lock's holder and may take
// it itself; the lock is a spin on an atomic, which a signal handler may use. An early end takes
// the lock for good: the process ends right after, so no step begins again.
#include "sys/cleanup_registry.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include "sys/ending_signals.h"

namespace {

// Two savers at most in this program (the drawing file, the picture); room for more.
constexpr int PLACES = 16;

struct Place {
    char name[PATH_MAX + 32];
    volatile std::sig_atomic_t used;
};
Place places[PLACES]; // changed and read under the step lock only

std::atomic<bool> step_locked{false};
thread_local sigset_t mask_before_step;

void lock_steps() {
    while (step_locked.exchange(true, std::memory_order_acquire))
        sched_yield(); // steps are a few system calls long
}

// The put-rights noted, in the order noted; each is async-signal-safe.
constexpr int PUT_RIGHTS = 4;
std::atomic<void (*)()> put_rights[PUT_RIGHTS];

void remove_noted() {
    for (Place& p : places) {
        if (p.used) unlink(p.name);
        p.used = 0;
    }
    for (std::atomic<void (*)()>& f : put_rights)
        if (void (*g)() = f.load()) g();
}

void at_early_end() {
    lock_steps();
    remove_noted();
}

// At exit and at quick_exit, once for the process.
void register_at_ends() {
    static const bool registered = atexit(at_early_end) == 0 && at_quick_exit(at_early_end) == 0;
    (void)registered;
}

void on_ending_signal(int signal) {
    lock_steps();
    remove_noted();
    std::signal(signal, SIG_DFL);
    std::raise(signal); // delivered with the default action once this handler returns
}

std::mutex takeover_lock;
int takeover_spans = 0; // guarded by takeover_lock
TakenOver taken_over;   // likewise

} // namespace

void begin_step() {
    register_at_ends();
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &mask_before_step);
    lock_steps();
}

void end_step() {
    step_locked.store(false, std::memory_order_release);
    pthread_sigmask(SIG_SETMASK, &mask_before_step, nullptr);
}

int note_temporary(const char* name) {
    const std::size_t n = std::strlen(name);
    if (n >= sizeof places[0].name) return -1;
    for (int i = 0; i < PLACES; ++i) {
        if (places[i].used) continue;
        std::memcpy(places[i].name, name, n + 1);
        places[i].used = 1;
        return i;
    }
    return -1;
}

void forget_temporary(int place) {
    if (place >= 0 && place < PLACES) places[place].used = 0;
}

bool note_put_right(void (*f)()) {
    register_at_ends();
    for (std::atomic<void (*)()>& p : put_rights) {
        void (*none)() = nullptr;
        if (p.load() == f || p.compare_exchange_strong(none, f)) return true;
    }
    return false;
}

void take_over_ending_signals() {
    const std::lock_guard<std::mutex> g(takeover_lock);
    if (takeover_spans++ > 0) return;
    for_each_ending_signal(
        [](int signal) { take_over_if_default(taken_over, signal, on_ending_signal); });
}

void give_back_ending_signals() {
    const std::lock_guard<std::mutex> g(takeover_lock);
    if (--takeover_spans == 0) give_back(taken_over);
}
