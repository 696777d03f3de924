// Processor time per inserted line under the X server of $DISPLAY: runs a program that opens the
// editor's window (velmora, or the lean insert floor) and makes INSERTS lines through it with
// real XTest input, two presses a line, as fast as the program takes them. Velmora is asked for
// each line at its prompt ("I", "L"); the floor needs no asking. The program's processor time
// (every thread, user and system) over all the lines, divided by their count, is the figure.
//
// A press is made only once the pick waits for it: the editor forgets presses made before its
// pick begins, and the echo of the point before comes out just before that. The pick waits once
// the program's main thread sleeps in a system call, and not on a lock (a lock is taken on the
// way to the wait; see await_wait). Both programs are paced the same way.
//
// Every echo is awaited byte for byte; at the end the program's echoes (the floor's whole output
// after "ready", velmora's "Selecionando" lines) must be exactly those expected, and their FNV-1a
// hash is printed, so that the run can see both sides printed the same bytes.
// Usage: insert_probe DIR velmora|floor PROGRAM INSERTS
// Prints "US_PER_INSERT ECHO_BYTES ECHO_HASH SECONDS" on one line; exits 1 on failure.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cerrno>
#include <cinttypes>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/futex.h>
#include <poll.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "probe_child.h"
#include "x_probe.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "insert_probe: %s\n", what.c_str());
    if (probe_child > 0) kill(probe_child, SIGKILL);
    std::exit(1);
}

const std::string PROMPT = "Qual operacao deseha realizar (I,C,R,F): ";
const std::string HINT = "Use o mouse para selecionar os pontos...\n";

int child_in = -1, child_out = -1;
std::string seen;

// Reads the child's output until `text` shows after byte `from`; fails when 5 s go by with
// nothing new, or the output ends.
void await_output(const std::string& text, std::size_t from) {
    char buf[4096];
    while (seen.find(text, from) == std::string::npos) {
        pollfd p{child_out, POLLIN, 0};
        if (poll(&p, 1, 5000) == 0) fail("waited 5 s for \"" + text + "\"");
        const ssize_t n = read(child_out, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail("output ended; its end was:\n" + seen.substr(seen.size() - 400));
        seen.append(buf, std::size_t(n));
    }
}

void say(const char* text) {
    if (write(child_in, text, std::strlen(text)) < 0) fail("write");
}

int main_syscall = -1;   // /proc/PID/syscall of the child's main thread
int main_schedstat = -1; // /proc/PID/task/PID/schedstat: its third figure counts its runs

enum class MainThread { BUSY, ON_A_LOCK, WAITING };

// Where the main thread is: asleep in a system call that is no pipe's read or write is a wait,
// unless it is a futex FUTEX_WAIT, which a mutex takes (a condition variable waits with
// FUTEX_WAIT_BITSET); `line` receives what /proc said.
MainThread main_thread(std::string* line) {
    char buf[256];
    const ssize_t n = pread(main_syscall, buf, sizeof buf - 1, 0);
    if (n <= 0) return MainThread::BUSY;
    buf[n] = '\0';
    line->assign(buf);
    long nr = -1;
    unsigned long arg1 = 0, arg2 = 0;
    // "running" while on a processor or runnable; "-1 ..." when asleep outside a system call.
    if (std::sscanf(buf, "%ld %lx %lx", &nr, &arg1, &arg2) < 1 || nr < 0) return MainThread::BUSY;
    if (nr == SYS_read || nr == SYS_write || nr == SYS_readv || nr == SYS_writev)
        return MainThread::BUSY;
    if (nr == SYS_futex && (arg2 & FUTEX_CMD_MASK) == FUTEX_WAIT) return MainThread::ON_A_LOCK;
    return MainThread::WAITING;
}

std::string main_runs() {
    char buf[128];
    const ssize_t n = pread(main_schedstat, buf, sizeof buf - 1, 0);
    return n > 0 ? std::string(buf, std::size_t(n)) : std::string();
}

// Until the main thread waits. A plain FUTEX_WAIT is a lock's, passed in microseconds; one that
// holds 2 ms without a run between is taken for the wait (an atomic's wait looks the same).
void await_wait() {
    const double until = now_ms() + 5000;
    std::string line, held_line, held_runs;
    double held_since = -1;
    for (;;) {
        const MainThread m = main_thread(&line);
        if (m == MainThread::WAITING) return;
        if (m == MainThread::ON_A_LOCK) {
            const std::string runs = main_runs();
            if (held_since < 0 || line != held_line || runs != held_runs) {
                held_line = line;
                held_runs = runs;
                held_since = now_ms();
            } else if (now_ms() - held_since >= 2) {
                return;
            }
        } else {
            held_since = -1;
        }
        if (now_ms() > until) fail("the main thread did not come to its wait; it is at: " + line);
    }
}

std::string echo_text(int point, int x, int y) {
    return "Selecionando ponto" + std::to_string(point) + ":  X= " + std::to_string(x) +
           " Y= " + std::to_string(y) + "\n";
}

// The points of line i: every line some 200 x 130 pixels, as in the session's; each press far
// enough from the one before it never to pair with it into a double click.
void points(int i, int* x1, int* y1, int* x2, int* y2) {
    *x1 = 100 + 3 * (i % 40);
    *y1 = 120 + 2 * (i % 30);
    *x2 = 300 + 3 * (i % 37);
    *y2 = 250 + 2 * (i % 29);
}

std::uint64_t fnv1a(const std::string& s) {
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : s)
        h = (h ^ c) * 1099511628211ULL;
    return h;
}

// The child's echoes as printed: the floor's whole output after "ready", velmora's lines that
// start with "Selecionando".
std::string echoes_printed(bool velmora) {
    if (!velmora) return seen.substr(seen.find("ready\n") + 6);
    std::string out;
    for (std::size_t at = 0; at < seen.size();) {
        std::size_t end = seen.find('\n', at);
        end = end == std::string::npos ? seen.size() : end + 1;
        if (seen.compare(at, 12, "Selecionando") == 0) out.append(seen, at, end - at);
        at = end;
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s DIR velmora|floor PROGRAM INSERTS\n", argv[0]);
        return 1;
    }
    const bool velmora = std::strcmp(argv[2], "velmora") == 0;
    const int inserts = std::atoi(argv[4]);
    if (inserts < 1) fail("INSERTS must be a positive count");
    signal(SIGPIPE, SIG_IGN);
    end_after(600);
    Display* d = XOpenDisplay(nullptr);
    if (!d) fail("no display");
    int ev = 0, er = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(d, &ev, &er, &major, &minor)) fail("no XTEST extension");

    char* const child_argv[] = {argv[3], nullptr};
    if (start_piped(argv[1], child_argv, &child_in, &child_out) < 0) fail("cannot start it");
    const std::string path = "/proc/" + std::to_string(probe_child) + "/syscall";
    const std::string stats = "/proc/" + std::to_string(probe_child) + "/task/" +
                              std::to_string(probe_child) + "/schedstat";
    main_syscall = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    main_schedstat = open(stats.c_str(), O_RDONLY | O_CLOEXEC);
    char probe[256];
    if (main_syscall < 0 || pread(main_syscall, probe, sizeof probe, 0) <= 0)
        fail("cannot read " + path);
    if (main_schedstat < 0 || main_runs().empty()) fail("cannot read " + stats);
    await_output(velmora ? PROMPT : "ready\n", 0);
    const Window w = find_window(d, "Windows BGI");
    if (!w) fail("window not found");
    int wx = 0, wy = 0;
    Window ignored;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &wx, &wy, &ignored);
    sleep_ms(50); // the first paint is done

    std::string expected;
    const double cpu0 = cpu_ns(probe_child), t0 = now_ms();
    for (int i = 0; i < inserts; ++i) {
        int xy[4];
        points(i, &xy[0], &xy[1], &xy[2], &xy[3]);
        if (velmora) {
            const std::size_t from = seen.size();
            say("I\nL\n");
            await_output(HINT, from);
        }
        std::size_t from = 0;
        for (int point = 1; point <= 2; ++point) {
            const int x = xy[2 * point - 2], y = xy[2 * point - 1];
            XTestFakeMotionEvent(d, -1, wx + x, wy + y, CurrentTime);
            XFlush(d);
            await_wait();
            from = seen.size();
            XTestFakeButtonEvent(d, 1, True, CurrentTime);
            XFlush(d);
            const std::string echo = echo_text(point, x, y);
            expected += echo;
            await_output(echo, from);
            XTestFakeButtonEvent(d, 1, False, CurrentTime);
        }
        if (velmora) await_output(PROMPT, from); // the line is drawn before it
    }
    XSync(d, False);
    if (!velmora) await_wait(); // the last line put (velmora's prompt came after it)
    sleep_ms(20);               // whatever the last line left to another thread is done
    const double cpu1 = cpu_ns(probe_child), t1 = now_ms();
    if (cpu0 < 0 || cpu1 < 0) fail("the processor time could not be read");

    int last[4];
    points(inserts - 1, &last[0], &last[1], &last[2], &last[3]);
    if (pixel(d, w, last[2], last[3]) == 0) fail("the last line is not in the window");

    if (velmora) {
        say("F\nS\n\n");
        close(child_in);
        char buf[4096];
        for (ssize_t n; (n = read(child_out, buf, sizeof buf)) != 0;)
            if (n > 0) seen.append(buf, std::size_t(n));
    } else {
        kill(probe_child, SIGTERM);
    }
    int status = 0;
    waitpid(probe_child, &status, 0);
    const std::string printed = echoes_printed(velmora);
    if (printed != expected) fail("the echoes printed are not the editor's");
    std::printf("%.2f %zu %016" PRIx64 " %.2f\n", (cpu1 - cpu0) / 1e3 / inserts, printed.size(),
                fnv1a(printed), (t1 - t0) / 1e3);
    return 0;
}
