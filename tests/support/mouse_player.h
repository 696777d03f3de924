// A scripted mouse for sessions on the headless window: a thread that clicks each time a pick
// waits for its press, so that every click lands in the pick it is meant for.
#pragma once
#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <vector>

struct Point {
    int x, y;
};

class MousePlayer {
  public:
    // The picks in turn, each once; a pick beyond them, or one of them never taken, is a fault.
    explicit MousePlayer(std::vector<Point> picks);
    // As many picks as the session asks for, pick k at where(k). With spin it polls instead of
    // sleeping between looks, so that timings are the session's and not this thread's wake-up.
    MousePlayer(std::function<Point(std::size_t)> where, bool spin);
    ~MousePlayer(); // stops
    MousePlayer(const MousePlayer&) = delete;
    MousePlayer& operator=(const MousePlayer&) = delete;

    // Ends the playing; what went against the script, one line each (none for an endless one).
    std::vector<std::string> stop();

  private:
    void play();
    std::vector<Point> picks_;
    std::function<Point(std::size_t)> where_;
    bool spin_ = false;
    std::atomic<bool> done_{false};
    std::vector<std::string> faults_;
    std::thread thread_; // last: it starts once everything above is there
};
