// Temporary directories, file helpers and child processes for the tests.
#include "tests/support/test_support.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

TempDir::TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    path = templ;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Tests may leave directories without write permission behind; give it back first.
    for (auto& e : std::filesystem::recursive_directory_iterator(path, ec))
        if (e.is_directory(ec))
            std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path, ec);
}

void write_file(const std::string& path, const std::string& content) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << content;
    if (!f) throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool file_exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

static long now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

Child::Child(const std::string& exe, const std::string& cwd, const std::vector<std::string>& env,
             const std::vector<std::string>& args) {
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC))
        throw std::runtime_error("pipe failed");
    // Build everything the child needs before fork: no allocation after it.
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e)
        envs.emplace_back(*e);
    for (const auto& change : env) {
        std::string name = change.substr(0, change.find('='));
        std::erase_if(envs, [&](const std::string& v) {
            return v.compare(0, name.size() + 1, name + "=") == 0;
        });
        if (change.find('=') != std::string::npos) envs.push_back(change);
    }
    std::vector<char*> envp, argv;
    for (auto& v : envs)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string exe_copy = exe;
    std::vector<std::string> args_copy = args;
    argv.push_back(exe_copy.data());
    for (auto& a : args_copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        if (chdir(cwd.c_str()) != 0) _exit(126);
        execve(exe_copy.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
    signal(SIGPIPE, SIG_IGN);
}

Child::~Child() {
    if (pid_ > 0 && status_ < 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    for (int fd : {in_, out_, err_})
        if (fd >= 0) close(fd);
}

void Child::write(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(in_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return; // the child has stopped reading
        done += size_t(n);
    }
}

void Child::close_input() {
    if (in_ >= 0) close(in_);
    in_ = -1;
}

void Child::pump(int timeout_ms) {
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    if (poll(fds, 2, timeout_ms) <= 0) return;
    char buf[65536];
    for (int i = 0; i < 2; ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
        ssize_t n = read(fds[i].fd, buf, sizeof buf);
        if (n > 0)
            (i == 0 ? out_text_ : err_text_).append(buf, size_t(n));
        else if (n == 0) { // end of that stream: stop polling it
            close(fds[i].fd);
            (i == 0 ? out_ : err_) = -1;
            // poll ignores negative descriptors
        }
    }
}

bool Child::wait_output(const std::string& text, int timeout_ms, std::size_t from) {
    long end = now_ms() + timeout_ms;
    while (true) {
        if (out_text_.size() >= from && out_text_.find(text, from) != std::string::npos)
            return true;
        long left = end - now_ms();
        if (left <= 0 || (out_ < 0 && err_ < 0)) return false;
        pump(int(std::min(left, 50L)));
    }
}

int Child::wait_exit(int timeout_ms) {
    if (status_ >= 0) return status_;
    long end = now_ms() + timeout_ms;
    while (true) {
        int st;
        pid_t r = waitpid(pid_, &st, WNOHANG);
        if (r == pid_) {
            while (out_ >= 0 || err_ >= 0)
                pump(100); // drain what it left in the pipes
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            return status_;
        }
        if (now_ms() >= end) return -1;
        if (out_ >= 0 || err_ >= 0)
            pump(20);
        else
            usleep(5000);
    }
}

std::string Child::out() {
    pump(0);
    return out_text_;
}

std::string Child::err() {
    pump(0);
    return err_text_;
}

RunResult run_program(const std::string& exe, const std::string& cwd, const std::string& input,
                      const std::vector<std::string>& env, int timeout_ms) {
    Child child(exe, cwd, env);
    child.write(input);
    child.close_input();
    int status = child.wait_exit(timeout_ms);
    return {status, child.out(), child.err()};
}
