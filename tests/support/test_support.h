// Test fixtures shared by the test programs: temporary directories, files, child processes.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

// A fresh directory under the system's temporary directory, removed with its content.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return path + "/" + name; }
};

void write_file(const std::string& path, const std::string& content);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);

// A program started with its standard streams on pipes, talked to while it runs.
// env entries "NAME=value" set a variable, a bare "NAME" removes it.
class Child {
  public:
    Child(const std::string& exe, const std::string& cwd, const std::vector<std::string>& env = {},
          const std::vector<std::string>& args = {});
    ~Child(); // kills the child if it still runs
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    void write(const std::string& text); // to its standard input
    void close_input();                  // its standard input ends
    // Waits until the standard output holds text (searched from byte `from` on).
    bool wait_output(const std::string& text, int timeout_ms, std::size_t from = 0);
    // Waits for the end: the exit status, 128+signal when killed, -1 on time-out.
    int wait_exit(int timeout_ms);
    std::string out();
    std::string err();
    pid_t pid() const { return pid_; }

  private:
    void pump(int timeout_ms); // reads what is there within the time given
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    std::string out_text_, err_text_;
    int status_ = -1;
};

struct RunResult {
    int status;      // exit status, 128+signal, or -1 on time-out
    std::string out; // all of its standard output
    std::string err;
};

// Runs a program to its end with the given standard input (then closed).
RunResult run_program(const std::string& exe, const std::string& cwd, const std::string& input,
                      const std::vector<std::string>& env = {}, int timeout_ms = 20000);
