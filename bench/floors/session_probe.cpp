// One session measurement under the X server of $DISPLAY: runs a program that opens the editor's
// window (velmora, or the Xlib floor), and measures, with real XTest input:
//   the processor time it takes while it waits at its prompt and while a pick waits (percent),
//   the wake-ups of its main thread while the pointer moves 1000 times over the waiting pick,
//   for each of INSERTS lines (two presses each): press -> the point's echo on its standard
//   output (ms), press -> the line's pixels in the X server, seen through the DAMAGE extension
//   (ms),
//   a covering window taken away -> the whole picture put again (expose -> repaint, ms).
// (The processor time per line is insert_probe's, over many more lines.)
// Usage: session_probe DIR velmora|xlib PROGRAM
// Prints "DRAW_MS WAKEUPS CPU_PROMPT_PCT CPU_PICK_PCT EXPOSE_MS" on one line (the median draw),
// then "echo MS" for each press; exits 1 on failure.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "probe_child.h"
#include "x_probe.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "session_probe: %s\n", what);
    std::exit(1);
}

int child_in = -1, child_out = -1;
std::string seen;

void spawn(const char* dir, const char* program) {
    char* const argv[] = {const_cast<char*>(program), nullptr};
    if (start_piped(dir, argv, &child_in, &child_out) < 0) fail("cannot start the program");
}

// Reads the child's output until `text` shows after byte `from`; the time it was seen.
double await_output(const std::string& text, std::size_t from) {
    char buf[4096];
    while (seen.find(text, from) == std::string::npos) {
        ssize_t n = read(child_out, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::fprintf(stderr, "session_probe: output ended; it was:\n%s\n", seen.c_str());
            std::exit(1);
        }
        seen.append(buf, std::size_t(n));
    }
    return now_ms();
}

void say(const char* text) {
    if (write(child_in, text, std::strlen(text)) < 0) fail("write");
}

// Times the main thread has gone to sleep and been woken (voluntary context switches).
long main_thread_switches(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
    fail("no context switch count");
}

double idle_percent(pid_t pid, int ms) {
    const double c0 = cpu_ns(pid), t0 = now_ms();
    sleep_ms(ms);
    const double c1 = cpu_ns(pid), t1 = now_ms();
    if (c0 < 0 || c1 < 0) fail("no /proc task list");
    return (c1 - c0) / 1e6 / (t1 - t0) * 100.0;
}

int ignore_errors(Display*, XErrorEvent*) {
    return 0;
}

// Waits for the first damage report of the window after the press; its time.
double await_damage(Display* d, int damage_event) {
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    for (;;) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == damage_event + XDamageNotify) return now_ms();
        }
        poll(&p, 1, 5000);
    }
}

void drain(Display* d) {
    while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
    }
}

// Waits until both `text` shows on the child's output after byte `from` and the window reports
// damage; the time each was seen.
void await_echo_and_damage(Display* d, int damage_event, const std::string& text, std::size_t from,
                           double* echo_at, double* damage_at) {
    *echo_at = *damage_at = -1;
    char buf[4096];
    while (*echo_at < 0 || *damage_at < 0) {
        while (*damage_at < 0 && XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == damage_event + XDamageNotify) *damage_at = now_ms();
        }
        if (*echo_at < 0 && seen.find(text, from) != std::string::npos) *echo_at = now_ms();
        if (*echo_at >= 0 && *damage_at >= 0) return;
        pollfd p[2] = {{child_out, POLLIN, 0}, {ConnectionNumber(d), POLLIN, 0}};
        if (poll(p, 2, 5000) <= 0) fail("neither the echo nor the line came");
        if (p[0].revents) {
            const ssize_t n = read(child_out, buf, sizeof buf);
            if (n <= 0) fail("output ended");
            seen.append(buf, std::size_t(n));
        }
    }
}

std::string echo_text(bool velmora, int n, int x, int y) {
    if (!velmora) return "press " + std::to_string(x) + " " + std::to_string(y) + "\n";
    return "Selecionando ponto" + std::to_string(n) + ":  X= " + std::to_string(x) +
           " Y= " + std::to_string(y) + "\n";
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

constexpr int INSERTS = 6;

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s DIR velmora|xlib PROGRAM\n", argv[0]);
        return 1;
    }
    const bool velmora = std::strcmp(argv[2], "velmora") == 0;
    signal(SIGPIPE, SIG_IGN);
    end_after(60);
    Display* d = XOpenDisplay(nullptr);
    if (!d) fail("no display");
    XSetErrorHandler(ignore_errors);
    int damage_event = 0, damage_error = 0;
    if (!XDamageQueryExtension(d, &damage_event, &damage_error)) fail("no DAMAGE extension");

    spawn(argv[1], argv[3]);
    await_output(velmora ? "Qual operacao deseha realizar (I,C,R,F): " : "ready\n", 0);
    const Window w = find_window(d, "Windows BGI");
    if (!w) fail("window not found");
    int wx = 0, wy = 0;
    Window ignored;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &wx, &wy, &ignored);
    const Damage damage = XDamageCreate(d, w, XDamageReportNonEmpty);
    sleep_ms(50); // the first paint is done

    const double cpu_prompt = idle_percent(probe_child, 500);

    if (velmora) {
        const std::size_t from = seen.size();
        say("I\nL\n");
        await_output("Use o mouse para selecionar os pontos...\n", from);
    }
    sleep_ms(30); // the pick has begun waiting
    const double cpu_pick = idle_percent(probe_child, 500);

    const long s0 = main_thread_switches(probe_child);
    for (int i = 0; i < 1000; ++i) {
        XTestFakeMotionEvent(d, -1, wx + 200 + i % 200, wy + 100 + (i / 200) * 20, CurrentTime);
        XSync(d, False);
    }
    sleep_ms(100);
    const long wakeups = main_thread_switches(probe_child) - s0;

    std::vector<double> echoes, draws;
    for (int i = 0; i < INSERTS; ++i) {
        const int x1 = 100 + 20 * i, y1 = 120, x2 = 300 + 20 * i, y2 = 250;
        if (velmora && i > 0) {
            const std::size_t from = seen.size();
            say("I\nL\n");
            await_output("Use o mouse para selecionar os pontos...\n", from);
        }
        XTestFakeMotionEvent(d, -1, wx + x1, wy + y1, CurrentTime);
        XSync(d, False);
        sleep_ms(20);
        std::size_t from = seen.size();
        double t0 = now_ms();
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XFlush(d);
        echoes.push_back(await_output(echo_text(velmora, 1, x1, y1), from) - t0);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XTestFakeMotionEvent(d, -1, wx + x2, wy + y2, CurrentTime);
        XSync(d, False);
        sleep_ms(20);

        XDamageSubtract(d, damage, None, None);
        XSync(d, False);
        drain(d);
        from = seen.size();
        t0 = now_ms();
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XFlush(d);
        double echo_at = 0, damage_at = 0;
        await_echo_and_damage(d, damage_event, echo_text(velmora, 2, x2, y2), from, &echo_at,
                              &damage_at);
        echoes.push_back(echo_at - t0);
        draws.push_back(damage_at - t0);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XSync(d, False);
        if (velmora) await_output("Qual operacao deseha realizar (I,C,R,F): ", from);
        sleep_ms(20);
        if (pixel(d, w, x2, y2) == 0) fail("the line is not in the window");
    }

    // Uncovered: the server paints nothing itself (no background), so the first damage is the
    // program's repaint.
    XSetWindowAttributes over{};
    over.override_redirect = True;
    over.background_pixel = 0x3366CC;
    const Window cover =
        XCreateWindow(d, DefaultRootWindow(d), wx, wy, 640, 480, 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect | CWBackPixel, &over);
    XMapWindow(d, cover);
    XSync(d, False);
    sleep_ms(30);
    XDamageSubtract(d, damage, None, None);
    XSync(d, False);
    drain(d);
    const double t_uncover = now_ms();
    XDestroyWindow(d, cover);
    XFlush(d);
    const double expose_ms = await_damage(d, damage_event) - t_uncover;
    sleep_ms(20);
    if (pixel(d, w, 300, 250) == 0) fail("the picture did not come back");

    if (velmora) say("F\nS\n\n");
    close(child_in);
    char buf[4096];
    while (read(child_out, buf, sizeof buf) > 0) {
    }
    int status = 0;
    waitpid(probe_child, &status, 0);
    std::printf("%.4f %ld %.3f %.3f %.4f\n", median(draws), wakeups, cpu_prompt, cpu_pick,
                expose_ms);
    for (double e : echoes)
        std::printf("echo %.4f\n", e);
    return 0;
}
