// One start-up measurement for the floors table: runs a program in a directory, times the moment a
// marker text first appears on its standard output and its peak resident memory at that moment,
// then sends it some input and closes its input. Usage: startup_probe DIR MARKER INPUT PROGRAM
// [ARGS...] Prints "MILLISECONDS PEAK_RSS_KB STATUS" on one line; exits 1 on any failure.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "probe_child.h"

namespace {

// The process's peak resident memory so far (VmHWM), in KiB; -1 when it cannot be read.
long peak_rss_kb(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s DIR MARKER INPUT PROGRAM [ARGS...]\n", argv[0]);
        return 1;
    }
    const char* dir = argv[1];
    std::string marker = argv[2];
    std::string input = argv[3];
    signal(SIGPIPE, SIG_IGN);
    end_after(30);

    int to_child = -1, from_child = -1;
    const double start = now_ms();
    const pid_t child = start_piped(dir, argv + 4, &to_child, &from_child);
    if (child < 0) return 1;

    std::string seen;
    double shown = -1;
    long peak_kb = -1;
    char buf[4096];
    while (true) {
        ssize_t n = read(from_child, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        seen.append(buf, std::size_t(n));
        if (shown < 0 && seen.find(marker) != std::string::npos) {
            shown = now_ms() - start;
            peak_kb = peak_rss_kb(child);
            if (!input.empty() && write(to_child, input.data(), input.size()) < 0) break;
            close(to_child);
            to_child = -1;
        }
    }
    if (to_child >= 0) close(to_child);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return 1;
    if (shown < 0) {
        std::fprintf(stderr, "startup_probe: marker never shown; output was:\n%s\n", seen.c_str());
        return 1;
    }
    if (peak_kb < 0) peak_kb = usage.ru_maxrss; // it ended before it could be read
    std::printf("%.3f %ld %d\n", shown, peak_kb,
                WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return 0;
}
