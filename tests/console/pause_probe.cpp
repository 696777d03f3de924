// A small program around the pause, so tests can drive it from a pipe or a terminal.
//   pause_probe [token] [then-token] [quit-while-waiting]
//   pause_probe as-job [token] [then-token] [quit-while-waiting]
// "token" reads one console token first, "then-token" one after the pause, which says what the
// pause took; "quit-while-waiting" ends the process from
// another thread while the pause waits, as a closed graphics window does. "as-job" runs the
// probe as the foreground job of a small job-control parent on the terminal, which (unlike a
// session leader, whose group is orphaned) can be stopped: the parent prints "[job PID]" first,
// "[stopped SIG]" at each stop, and ends with the job's status.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "console/pause.h"
#include "console/token_reader.h"
#include "sys/early_end.h"

namespace {

[[noreturn]] void run_as_job(char** argv) {
    int sync[2];
    if (pipe(sync) != 0) std::exit(125);
    const pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        char b;
        if (read(sync[0], &b, 1) != 1) _exit(125);
        execv("/proc/self/exe", argv);
        _exit(127);
    }
    setpgid(job, job);
    std::signal(SIGTTOU, SIG_IGN); // handing the terminal over from here must not stop us
    tcsetpgrp(STDIN_FILENO, job);
    std::printf("[job %d]\n", static_cast<int>(job));
    std::fflush(stdout);
    if (write(sync[1], "x", 1) != 1) std::exit(125);
    for (;;) {
        int st = 0;
        if (waitpid(job, &st, WUNTRACED) != job) std::exit(125);
        if (WIFSTOPPED(st)) {
            std::printf("[stopped %d]\n", WSTOPSIG(st));
            std::fflush(stdout);
            continue;
        }
        std::exit(WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "as-job") == 0) {
        argv[1] = argv[0]; // the job is the probe with the remaining arguments
        run_as_job(argv + 1);
    }
    bool token = false, quit = false, then_token = false;
    for (int i = 1; i < argc; ++i) {
        token |= std::strcmp(argv[i], "token") == 0;
        quit |= std::strcmp(argv[i], "quit-while-waiting") == 0;
        then_token |= std::strcmp(argv[i], "then-token") == 0;
    }
    if (token) {
        char resp[5];
        if (le_token(stdin, resp, sizeof resp) != LEITURA_FIM) std::printf("[token %s]\n", resp);
    }
    if (quit) {
        std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            end_early();
        }).detach();
    }
    pausa_shell();
    if (then_token) {
        char next[16];
        if (le_token(stdin, next, sizeof next) != LEITURA_FIM) std::printf("[then %s]\n", next);
    }
    std::printf("[end]\n");
    return 0;
}
