// What the test program itself writes to its standard output or error while a capture lives:
// the descriptor is pointed at a file of the capture's own, and given back at the end.
#pragma once
#include <string>

class CapturedOutput {
  public:
    explicit CapturedOutput(int fd); // STDOUT_FILENO or STDERR_FILENO
    ~CapturedOutput();               // gives the descriptor back, if take() has not
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    std::string take(); // ends the capture: everything written meanwhile, stdio's buffers too

  private:
    void restore();
    int fd_;
    int saved_ = -1; // the descriptor as it was
    int file_ = -1;  // where the output goes meanwhile
};

struct CapturedStdout : CapturedOutput {
    CapturedStdout();
};

struct CapturedStderr : CapturedOutput {
    CapturedStderr();
};
