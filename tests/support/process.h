// The one way tests and benchmarks run another program (or a function of their own in a child
// process): its standard streams on pipes or on a terminal, talked to while it runs.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>
#include <termios.h>
#include <vector>

enum class Streams {
    pipes,                // standard input, output and error each on a pipe of its own
    pipes_stderr_dropped, // standard error to /dev/null, for programs that talk there unasked
    terminal,             // all three on a new terminal, as a user at a console would type
};

// The child goes with the test program, even when that one is killed on a time-out.
class Child {
  public:
    // Runs exe (searched in PATH when it has no '/') in cwd. env entries "NAME=value" set a
    // variable, a bare "NAME" removes it.
    Child(const std::string& exe, const std::string& cwd, const std::vector<std::string>& env = {},
          const std::vector<std::string>& args = {}, Streams streams = Streams::pipes);
    // Runs body in a forked copy of this process, in cwd; its return value is the exit status.
    Child(const std::function<int()>& body, const std::string& cwd);
    ~Child(); // kills the child if it still runs
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool write(const std::string& text); // to its standard input; false if not all of it went
    void close_input(); // its standard input ends (on a terminal: only our side to write to)
    // Waits until the standard output holds text (searched from byte `from` on).
    bool wait_output(const std::string& text, int timeout_ms, std::size_t from = 0);
    // The same for its standard error.
    bool wait_error(const std::string& text, int timeout_ms, std::size_t from = 0);
    // Waits for the end: the exit status, 128+signal when killed, -1 on time-out.
    int wait_exit(int timeout_ms);
    // SIGTERM, and SIGKILL when it has not ended within the time; the status as wait_exit's.
    int terminate(int timeout_ms);
    std::string out();
    std::string err();
    pid_t pid() const { return pid_; }
    // Once it has ended: the peak resident memory of the child, in KiB.
    long peak_rss_kb() const { return peak_rss_kb_; }
    // With Streams::terminal: the terminal's settings as the child left them; false on failure.
    bool terminal_settings(termios* settings) const;

  private:
    void start(const std::function<void()>& in_child, Streams streams);
    bool pump(int timeout_ms); // reads what is there within the time given; false if nothing
    bool wait_text(const std::string& stream, const std::string& text, int timeout_ms,
                   std::size_t from);
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    int terminal_ = -1; // our own hold on the terminal's far side, to read its settings
    std::string out_text_, err_text_;
    int status_ = -1;
    long peak_rss_kb_ = -1;
};

// The ids of the processes there are now, from /proc.
std::vector<pid_t> process_ids();
// Ends what runs in a process group: SIGTERM to all of it, then SIGKILL to what still runs
// after timeout_ms. Waits for each to end and reaps those that are this process's children; a
// Child of the group is ended through its Child first, which takes its status.
void end_group(pid_t group, int timeout_ms);
// Processes orphaned below this one become its children rather than init's: end_group can then
// reap them, and they leave no zombie where init does not reap.
void adopt_orphans();

struct RunResult {
    int status;      // exit status, 128+signal, or -1 on time-out
    std::string out; // all of its standard output
    std::string err;
};

// Runs a program to its end with the given standard input (then closed).
RunResult run_program(const std::string& exe, const std::string& cwd, const std::string& input,
                      const std::vector<std::string>& env = {}, int timeout_ms = 20000);
