// The test run's last test: fails, naming them, when processes that the run's tests started
// still run. The test presets give every test VELMORA_TEST_RUN; a process left behind carries
// this run's value in its environment, whoever its parent has become since (init, once
// orphaned). It counts when it started after this run's ctest and is neither this program nor
// one of its forebears; what runs below another ctest is that run's own. Processes that are
// ending (a child told by its parent's death) are awaited for a moment first.
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

constexpr int SKIPPED = 77; // the test's SKIP_RETURN_CODE
constexpr int GRACE_MS = 3000;

struct Process {
    pid_t pid = 0;
    std::string name;
    char state = 0;
    pid_t parent = 0;
    unsigned long long start = 0; // clock ticks since boot
};

// From /proc/PID/stat: "pid (name) state ppid ..." with the start time as its 22nd field. The
// name may hold spaces and parentheses: the last ')' ends it.
bool look_at(pid_t pid, Process* p) {
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    p->pid = pid;
    p->name = stat.substr(open + 1, close - open - 1);
    long parent = 0;
    unsigned long long start = 0;
    // state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime cutime
    // cstime priority nice threads itrealvalue starttime
    if (std::sscanf(
            stat.c_str() + close + 1,
            " %c %ld %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
            &p->state, &parent, &start) != 3)
        return false;
    p->parent = pid_t(parent);
    p->start = start;
    return true;
}

// Its environment holds exactly that entry; false where it cannot be read (another user's).
bool carries(pid_t pid, const std::string& entry) {
    const std::string env = read_file("/proc/" + std::to_string(pid) + "/environ");
    for (std::size_t at = 0; at < env.size();) {
        const std::size_t end = env.find('\0', at);
        if (env.compare(at, (end == std::string::npos ? env.size() : end) - at, entry) == 0)
            return true;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return false;
}

// The first ctest among its forebears, 0 for none.
pid_t ctest_above(pid_t pid, pid_t self) {
    Process p;
    for (int depth = 0; pid > 1 && depth < 64 && look_at(pid, &p); ++depth, pid = p.parent)
        if (pid != self && p.name == "ctest") return pid;
    return 0;
}

std::string command_line(pid_t pid) {
    std::string cmd = read_file("/proc/" + std::to_string(pid) + "/cmdline");
    while (!cmd.empty() && cmd.back() == '\0')
        cmd.pop_back();
    for (char& c : cmd)
        if (c == '\0') c = ' ';
    return cmd;
}

bool still_runs(pid_t pid) {
    Process p;
    return look_at(pid, &p) && p.state != 'Z';
}

long now_ms() {
    using namespace std::chrono;
    return long(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Until each has ended or the time is up, through pidfds.
void await_ends(const std::vector<Process>& left, int timeout_ms) {
    const long end = now_ms() + timeout_ms;
    for (const Process& p : left) {
        const int fd = int(syscall(SYS_pidfd_open, p.pid, 0));
        if (fd < 0) continue; // gone already
        pollfd e{fd, POLLIN, 0};
        for (long rest = end - now_ms(); rest > 0 && still_runs(p.pid); rest = end - now_ms())
            if (poll(&e, 1, int(rest)) > 0) break;
        close(fd);
    }
}

} // namespace

int main() {
    const char* run = std::getenv("VELMORA_TEST_RUN");
    if (!run || !*run) {
        std::printf("VELMORA_TEST_RUN is not set: run the tests through a test preset "
                    "(ctest --preset NAME) to have the processes they leave looked for\n");
        return SKIPPED;
    }
    const std::string entry = std::string("VELMORA_TEST_RUN=") + run;
    const pid_t self = getpid();

    // This program's forebears, up to the run's ctest (or its own parent, run by hand), whose
    // start is the run's.
    std::set<pid_t> forebears;
    Process run_start;
    look_at(getppid(), &run_start);
    Process p;
    for (pid_t at = getppid(); at > 0 && look_at(at, &p); at = p.parent) {
        forebears.insert(at);
        if (p.name == "ctest" && run_start.name != "ctest") run_start = p;
        if (at == 1) break;
    }

    std::vector<Process> left;
    for (pid_t pid : process_ids()) {
        if (pid == self || forebears.count(pid) || !look_at(pid, &p) || p.state == 'Z' ||
            p.start < run_start.start || !carries(pid, entry))
            continue;
        const pid_t above = ctest_above(pid, self);
        if (above != 0 && above != run_start.pid) continue; // another run's, still running
        left.push_back(p);
    }
    await_ends(left, GRACE_MS);
    std::erase_if(left, [](const Process& q) { return !still_runs(q.pid); });

    if (left.empty()) {
        std::printf("no process left by the tests\n");
        return 0;
    }
    const double tick = double(sysconf(_SC_CLK_TCK));
    std::string names;
    for (const Process& q : left) {
        std::printf("left running: %d %s (%s), its parent %d, started %.1f s into the run\n",
                    int(q.pid), q.name.c_str(), command_line(q.pid).c_str(), int(q.parent),
                    double(q.start - run_start.start) / tick);
        names += (names.empty() ? "" : ", ") + q.name + " (" + std::to_string(q.pid) + ")";
    }
    std::printf("%zu processes left by the tests: %s\n", left.size(), names.c_str());
    return 1;
}
