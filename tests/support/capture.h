// What the test's own process writes to standard output meanwhile, caught in a file of its own
// (a pipe would fill and stop the writer), for tests that call the console's code directly.
#pragma once
#include <cstdio>
#include <string>

class CapturedStdout {
  public:
    CapturedStdout();  // from now on, standard output goes to the capture
    ~CapturedStdout(); // standard output is given back, if text() has not done it
    CapturedStdout(const CapturedStdout&) = delete;
    CapturedStdout& operator=(const CapturedStdout&) = delete;

    // Gives standard output back and returns what was written to it meanwhile.
    std::string text();

  private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};
