// Work the kit does beside the window and the editor (saving the picture, printing it): tasks
// run one at a time, in the order asked, on a thread of the worker's own, so that the caller
// goes on at once.
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

class SerialWorker {
  public:
    // Queues the task, starting the thread at the first ask; false with *why when the thread
    // cannot be started (the task is dropped, and a later ask tries again). The thread takes no
    // signals: they go to the main thread, as they do past the window thread.
    bool ask(std::function<void()> task, std::string* why);

  private:
    [[noreturn]] void serve();

    std::mutex lock;
    std::condition_variable asked;
    std::deque<std::function<void()>> waiting;
    bool started = false;
};
