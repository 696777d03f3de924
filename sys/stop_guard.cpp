// The stop guard: a put-right before a stop that asks the holding thread to let go and waits for
// its answer. What runs in the stop's handler is async-signal-safe: atomics, write, poll, read,
// clock_gettime.
#include "sys/stop_guard.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "sys/stop_signals.h"

namespace {

// The longest a stop waits for the holding thread's word: one that is stuck (a display that
// does not answer) does not keep the user's Ctrl+Z from stopping the process.
constexpr long ANSWER_MS = 1000;

std::atomic<int> wake{-1}; // the holding thread's eventfd while armed
int answer = -1;           // the thread's word: made at the first arming, kept to the end
std::atomic<bool> asked{false};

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
            } // drained already by the next arming
            return;
        }
        if (n < 0 && errno != EINTR) return;
    }
}

void let_go_before_stop() {
    const int fd = wake.load();
    if (fd < 0) return; // nothing held
    asked = true;
    const std::uint64_t one = 1;
    if (write(fd, &one, sizeof one) < 0) {
    } // a full counter has woken the thread already
    await_answer();
}

} // namespace

bool stop_guard_arm(int wake_fd) {
    if (answer < 0) answer = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (answer < 0 || wake_fd < 0 || !note_stop_put_right(let_go_before_stop, nullptr))
        return false;
    take_over_stop_signals();
    std::uint64_t stale = 0;
    if (read(answer, &stale, sizeof stale) < 0) {
    } // nothing left from a stop whose wait ran out: as it should be
    asked = false;
    wake = wake_fd;
    return true;
}

void stop_guard_disarm() {
    wake = -1;
}

bool stop_guard_asked() {
    return asked.exchange(false);
}

void stop_guard_answer() {
    const std::uint64_t one = 1;
    if (answer >= 0 && write(answer, &one, sizeof one) < 0) {
    } // a full counter has answered already
}
