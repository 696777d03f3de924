#include "kit/x11/x11_wake.h"

#include <sched.h>
#include <unistd.h>

#include <atomic>

namespace {

std::atomic<int> window_cpu{-1}; // where the window thread last went to sleep
std::atomic<int> pinned_cpu{-1}; // where the waiting thread sleeps, -1 while not held there
std::atomic<pid_t> waiter{0};
cpu_set_t waiter_mask; // the waiting thread's own processors, written before pinned_cpu

} // namespace

void x11_wake_window_sleeps() {
    window_cpu.store(sched_getcpu(), std::memory_order_relaxed);
}

void x11_wake_before_press() {
    const int pinned = pinned_cpu.load(std::memory_order_acquire);
    if (pinned < 0 || sched_getcpu() == pinned) return; // a local wake-up, or nothing held
    if (pinned_cpu.exchange(-1, std::memory_order_acq_rel) == pinned)
        sched_setaffinity(waiter.load(), sizeof waiter_mask, &waiter_mask);
}

void x11_wake_wait_begins() {
    const int cpu = window_cpu.load(std::memory_order_relaxed);
    if (cpu < 0 || sched_getaffinity(0, sizeof waiter_mask, &waiter_mask) != 0 ||
        !CPU_ISSET(cpu, &waiter_mask))
        return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    waiter.store(gettid());
    if (sched_setaffinity(0, sizeof one, &one) == 0)
        pinned_cpu.store(cpu, std::memory_order_release);
}

void x11_wake_wait_ends() {
    if (pinned_cpu.exchange(-1, std::memory_order_acq_rel) >= 0)
        sched_setaffinity(0, sizeof waiter_mask, &waiter_mask);
}
