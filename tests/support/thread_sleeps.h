// A thread's sleeps as the kernel counts them, for tests that show a waiting thread was never
// woken: its state, and how many times it has gone to sleep (each wake-up adds one).
#pragma once
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/types.h>
#include <thread>

inline std::string task_file(pid_t pid, pid_t tid, const char* name) {
    return "/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/" + name;
}

// The scheduler's state letter: 'S' while the thread sleeps in a wait; '?' when it is gone.
inline char thread_state(pid_t pid, pid_t tid) {
    std::ifstream f(task_file(pid, tid, "stat"));
    const std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const std::size_t close = all.rfind(')');
    return close == std::string::npos || close + 2 >= all.size() ? '?' : all[close + 2];
}

// Voluntary context switches: the times the thread has blocked; -1 when it is gone.
inline long thread_sleeps(pid_t pid, pid_t tid) {
    std::ifstream f(task_file(pid, tid, "status"));
    for (std::string line; std::getline(f, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
    return -1;
}

// Until the thread sleeps (it has reached its wait); false after five seconds.
inline bool await_asleep(pid_t pid, pid_t tid) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (thread_state(pid, tid) != 'S') {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
