// The kit's threads and their loop. A thread is detached: it serves until the process ends, and
// the state it uses is never destroyed.
#include "kit/window_thread.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

struct Start {
    void (*run)(void*);
    void* context;
};

void* started(void* p) {
    const Start s = *static_cast<Start*>(p);
    delete static_cast<Start*>(p);
    s.run(s.context);
    return nullptr;
}

} // namespace

bool thread_start_masked(void (*run)(void*), void* context, std::string* why) {
    auto* start = new (std::nothrow) Start{run, context};
    if (!start) {
        *why = "no memory for a thread";
        return false;
    }
    // The new thread inherits the mask in force when it is made.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    pthread_t t;
    const int error = pthread_create(&t, nullptr, started, start);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (error != 0) {
        delete start;
        *why = std::strerror(error);
        return false;
    }
    pthread_detach(t);
    return true;
}

bool wakeup_make(WakeUp& w, std::string* why) {
    w.fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (w.fd >= 0) return true;
    *why = std::string("no wake-up descriptor: ") + std::strerror(errno);
    return false;
}

void wakeup_signal(const WakeUp& w) {
    const std::uint64_t one = 1;
    if (w.fd >= 0 && write(w.fd, &one, sizeof one) < 0) {
    } // a full counter has woken the loop already
}

void wakeup_close(WakeUp& w) {
    if (w.fd >= 0) close(w.fd);
    w.fd = -1;
}

void serve_loop(int connection_fd, const WakeUp& wake, const LoopSteps& steps) {
    for (;;) {
        short events = POLLIN;
        const int timeout = steps.before_sleep(steps.context, &events);
        pollfd fds[2] = {{connection_fd, events, 0}, {wake.fd, POLLIN, 0}};
        const int n = poll(fds, 2, timeout);
        if (n < 0) {
            if (errno != EINTR) usleep(100000); // rather than spin
            steps.after_sleep(steps.context, 0, false);
            continue;
        }
        bool woken = false;
        if (fds[1].revents & POLLIN) {
            std::uint64_t count = 0;
            woken = read(wake.fd, &count, sizeof count) == static_cast<ssize_t>(sizeof count);
        }
        steps.after_sleep(steps.context, fds[0].revents, woken);
    }
}
