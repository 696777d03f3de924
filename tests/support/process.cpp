// Child processes for the tests and benchmarks: fork, streams, exec, and reading them back.
#include "tests/support/process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/test_support.h"

// Starts a child by fork or forkpty, with its streams on pipes or a terminal, and collects what it
// prints while waiting for it. Both constructors hand start() a function that runs in the child
// and ends in _exit. Afterwards pump() is the one place that reads the streams, and the waiting
// methods call it in short rounds so the child does not block on a full pipe. wait_exit() reaps
// the child and stores its status, after which the process id is no longer used.
extern char** environ;

namespace {

// The steady clock keeps deadlines right when the system time is changed.
long now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// "NAME=value" replaces or adds an entry and a bare "NAME" removes it; a later change to the same
// name wins.
std::vector<std::string> changed_environment(const std::vector<std::string>& changes) {
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e)
        envs.emplace_back(*e);
    for (const auto& change : changes) {
        std::string name = change.substr(0, change.find('='));
        // The comparison includes the "=", so a change to "PATH" leaves "PATH_INFO=x" alone.
        std::erase_if(envs, [&](const std::string& v) {
            return v.compare(0, name.size() + 1, name + "=") == 0;
        });
        if (change.find('=') != std::string::npos) envs.push_back(change);
    }
    return envs;
}

// The pointers lead into the strings themselves, which must stay alive and unchanged until the
// exec; the closing null is what exec needs to find the end.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (auto& s : strings)
        p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

} // namespace

Child::Child(const std::string& exe, const std::string& cwd, const std::vector<std::string>& env,
             const std::vector<std::string>& args, Streams streams) {
    // Build everything the child needs before fork: no allocation after it.
    std::vector<std::string> envs = changed_environment(env);
    std::vector<std::string> words = {exe};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> envp = pointers(envs), argv = pointers(words);
    std::string dir = cwd;
    start(
        [&] {
            if (chdir(dir.c_str()) != 0) _exit(126);
            // Returns only on failure. A name without a slash is looked up in this process's PATH,
            // not in one given in env.
            execvpe(argv[0], argv.data(), envp.data());
            _exit(127);
        },
        streams);
}

Child::Child(const std::function<int()>& body, const std::string& cwd) {
    std::string dir = cwd;
    start(
        [&] {
            if (chdir(dir.c_str()) != 0) _exit(126);
            int status = body();
            // _exit skips the flushing that exit does, so the body's buffered output would be lost
            // without this.
            std::fflush(nullptr);
            _exit(status);
        },
        Streams::pipes);
}

void Child::start(const std::function<void()>& in_child, Streams streams) {
    std::fflush(nullptr); // nothing buffered here comes out twice
    // A write to a child that has gone then fails with an error, which write() turns into false,
    // instead of killing the test.
    signal(SIGPIPE, SIG_IGN);
    const pid_t parent = getpid();
    auto go_with_parent = [parent] {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died between the fork and the prctl, its signal will never come; a changed
        // parent id shows that.
        if (getppid() != parent) _exit(1);
        signal(SIGPIPE, SIG_DFL); // ignored here only, where a child's end is no reason to stop
    };
    if (streams == Streams::terminal) {
        int master = -1;
        pid_ = forkpty(&master, nullptr, nullptr, nullptr);
        if (pid_ < 0) throw std::runtime_error("forkpty failed");
        if (pid_ == 0) {
            go_with_parent();
            in_child();
        }
        fcntl(master, F_SETFD, FD_CLOEXEC);
        // Two descriptors for one master, so that in_ and out_ can each be closed alone. The
        // child's error output arrives in out_ too, as both go to the terminal.
        in_ = master;
        out_ = fcntl(master, F_DUPFD_CLOEXEC, 0);
        // Held open, the terminal stays readable after the child has ended.
        terminal_ = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
        return;
    }
    int in[2], out[2], err[2];
    // Close-on-exec keeps these ends out of other children; a stray writer would keep the stream
    // from ending. The copies dup2 makes lack the flag and survive the exec.
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC))
        throw std::runtime_error("pipe failed");
    if (streams == Streams::pipes_stderr_dropped) {
        close(err[0]);
        close(err[1]);
        // poll skips the negative descriptor, so err_text_ stays empty.
        err[0] = -1;
        err[1] = open("/dev/null", O_WRONLY | O_CLOEXEC);
    }
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        go_with_parent();
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // A body runs without an exec: our ends must go, or its input never ends.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            if (fd > 2) close(fd);
        in_child();
    }
    // While this process held the child's writing ends, reading would never reach the end of the
    // streams.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
}

Child::~Child() {
    // A child already reaped must not be signalled, since its id may belong to another process by
    // now.
    if (pid_ > 0 && status_ < 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    for (int fd : {in_, out_, err_, terminal_})
        if (fd >= 0) close(fd);
}

bool Child::write(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(in_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false; // the child has stopped reading
        done += size_t(n);
    }
    return true;
}

// On pipes the child now reads end of input. On a terminal it does not, because out_ still holds
// the master open.
void Child::close_input() {
    if (in_ >= 0) close(in_);
    in_ = -1;
}

// One round: waits for either stream, then reads at most 64 KiB from each that is ready. True also
// when a stream merely ended; false on time-out or a failed poll.
bool Child::pump(int timeout_ms) {
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    if (poll(fds, 2, timeout_ms) <= 0) return false;
    char buf[65536];
    for (int i = 0; i < 2; ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        ssize_t n = read(fds[i].fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n > 0) {
            (i == 0 ? out_text_ : err_text_).append(buf, size_t(n));
        } else { // end of that stream: stop polling it (poll ignores negative descriptors)
            close(fds[i].fd);
            (i == 0 ? out_ : err_) = -1;
        }
    }
    return true;
}

bool Child::wait_output(const std::string& text, int timeout_ms, std::size_t from) {
    return wait_text(out_text_, text, timeout_ms, from);
}

bool Child::wait_error(const std::string& text, int timeout_ms, std::size_t from) {
    return wait_text(err_text_, text, timeout_ms, from);
}

bool Child::wait_text(const std::string& stream, const std::string& text, int timeout_ms,
                      std::size_t from) {
    long end = now_ms() + timeout_ms;
    while (true) {
        // Tested before the checks below, so text that arrived with a stream's last bytes is still
        // found.
        if (stream.size() >= from && stream.find(text, from) != std::string::npos) return true;
        long left = end - now_ms();
        if (left <= 0 || (out_ < 0 && err_ < 0)) return false;
        pump(int(std::min(left, 50L)));
    }
}

// Gives the exit status, or -1 when the child is still running at the deadline.
int Child::wait_exit(int timeout_ms) {
    if (status_ >= 0) return status_;
    long end = now_ms() + timeout_ms;
    while (true) {
        int st;
        rusage usage{};
        // wait4 also reports the resources used by this one child, which gives the peak memory
        // stored below.
        pid_t r = wait4(pid_, &st, WNOHANG, &usage);
        if (r == pid_) {
            // Drain what it left: to the end of each pipe, or until a terminal falls silent.
            while ((out_ >= 0 || err_ >= 0) && pump(100)) {
            }
            // A death by signal is reported as shells do: SIGKILL, 9, becomes 137.
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            peak_rss_kb_ = usage.ru_maxrss;
            return status_;
        }
        if (now_ms() >= end) return -1;
        // Reading while waiting matters: a child stuck on a full pipe would never exit.
        if (!pump(20)) usleep(5000);
    }
}

int Child::terminate(int timeout_ms) {
    if (status_ >= 0) return status_;
    // A child that does not handle this ends with 143, 128 + 15; one that does gives its own
    // status.
    kill(pid_, SIGTERM);
    int status = wait_exit(timeout_ms);
    if (status >= 0) return status;
    kill(pid_, SIGKILL);
    return wait_exit(60000);
}

std::string Child::out() {
    // Picks up what is ready without waiting. The text is everything since the start, not just the
    // new part.
    pump(0);
    return out_text_;
}

std::string Child::err() {
    pump(0);
    return err_text_;
}

bool Child::terminal_settings(termios* settings) const {
    // terminal_ is the child's side of the terminal, so this shows the modes the child has set on
    // it.
    return terminal_ >= 0 && tcgetattr(terminal_, settings) == 0;
}

RunResult run_program(const std::string& exe, const std::string& cwd, const std::string& input,
                      const std::vector<std::string>& env, int timeout_ms) {
    Child child(exe, cwd, env);
    child.write(input);
    // Must come before the wait, or a program that reads to the end of its input would run into
    // the time-out.
    child.close_input();
    int status = child.wait_exit(timeout_ms);
    return {status, child.out(), child.err()};
}

std::vector<pid_t> process_ids() {
    std::vector<pid_t> pids;
    DIR* proc = opendir("/proc");
    if (!proc) return pids;
    while (const dirent* e = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        if (end != e->d_name && *end == '\0') pids.push_back(pid_t(pid));
    }
    closedir(proc);
    return pids;
}

namespace {

// The processes of a process group that still run (zombies do not).
std::vector<pid_t> group_members(pid_t group) {
    std::vector<pid_t> members;
    for (pid_t pid : process_ids()) {
        // "pid (name) state ppid pgrp ...": the name may hold spaces and parentheses.
        const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
        const std::size_t name_end = stat.rfind(')');
        if (name_end == std::string::npos) continue;
        char state = 0;
        long parent = 0, pgrp = 0;
        if (std::sscanf(stat.c_str() + name_end + 1, " %c %ld %ld", &state, &parent, &pgrp) == 3 &&
            pgrp == group && state != 'Z')
            members.push_back(pid);
    }
    return members;
}

// Until nothing of the group runs, each member awaited through a pidfd; false when something
// still runs at the time-out. Every member seen goes into `seen`.
bool await_group_end(pid_t group, int timeout_ms, std::vector<pid_t>& seen) {
    const long end = now_ms() + timeout_ms;
    for (;;) {
        const std::vector<pid_t> members = group_members(group);
        seen.insert(seen.end(), members.begin(), members.end());
        if (members.empty()) return true;
        const long left = end - now_ms();
        if (left <= 0) return false;
        const int fd = int(syscall(SYS_pidfd_open, members.front(), 0));
        if (fd < 0) { // gone meanwhile, or a kernel without pidfds: look again
            if (errno != ESRCH) usleep(20000);
            continue;
        }
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, int(left));
        close(fd);
    }
}

} // namespace

void end_group(pid_t group, int timeout_ms) {
    if (group <= 1) return;
    std::vector<pid_t> seen = group_members(group); // before any of them can end unseen
    kill(-group, SIGTERM);
    if (!await_group_end(group, timeout_ms, seen)) {
        kill(-group, SIGKILL);
        await_group_end(group, 10000, seen);
    }
    for (pid_t p : seen) // those adopted here; another's child is not this process's to reap
        waitpid(p, nullptr, WNOHANG);
}

void adopt_orphans() {
    prctl(PR_SET_CHILD_SUBREAPER, 1);
}
