// A fault at a chosen step of a child process, through the preloaded fault library: the step
// fails with an error, or the thread that reaches it parks there until the test lets it go.
#pragma once
#include <string>
#include <vector>

class FaultPoint {
  public:
    // spec as the library takes it, e.g. "fsync:1:park" or "pwrite:1:ENOSPC"; its FIFOs go in dir.
    FaultPoint(const std::string& dir, const std::string& spec);
    ~FaultPoint();
    FaultPoint(const FaultPoint&) = delete;
    FaultPoint& operator=(const FaultPoint&) = delete;

    // The environment entries that load the library into a Child.
    std::vector<std::string> env() const;
    // Until a thread of the child parks; *note gets its "call kind" line. False on time-out.
    bool wait_parked(int timeout_ms, std::string* note = nullptr);
    // Lets a parked thread go on.
    void release();

  private:
    std::string spec_, note_path_, go_path_;
    int note_ = -1, note_keep_ = -1, go_ = -1;
};
