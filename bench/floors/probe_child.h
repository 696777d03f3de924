// What the floors' probes share: a monotonic clock in milliseconds, a sleep, a time-out that
// ends the probe and its child, and the child started in a directory with its standard input and
// output on pipes. Kept this small so that the probes time the program, not their own machinery.
#pragma once
#include <cerrno>
#include <csignal>
#include <ctime>
#include <unistd.h>

inline double now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

inline void sleep_ms(int ms) {
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

inline pid_t probe_child = -1;

// After `seconds`, the child is killed and the probe ends with status 1.
inline void end_after(unsigned seconds) {
    signal(SIGALRM, [](int) {
        if (probe_child > 0) kill(probe_child, SIGKILL);
        const char msg[] = "probe: time-out\n";
        ssize_t ignored = write(2, msg, sizeof msg - 1);
        (void)ignored;
        _exit(1);
    });
    alarm(seconds);
}

// Runs argv[0] in dir; *to_child and *from_child are the probe's ends of the child's standard
// input and output. The child's pid, also in probe_child, or -1.
inline pid_t start_piped(const char* dir, char* const argv[], int* to_child, int* from_child) {
    int in[2], out[2];
    if (pipe(in) != 0) return -1;
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return -1;
    }
    probe_child = fork();
    if (probe_child == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        if (chdir(dir) != 0) _exit(126);
        execv(argv[0], argv);
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    *to_child = in[1];
    *from_child = out[0];
    return probe_child;
}
