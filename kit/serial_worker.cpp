// The worker's thread, made as every thread of the kit is (kit/window_thread.h). A worker is never
// destroyed (its thread may still run while exit's destructors do), so its owners keep it in
// memory that is never freed.
#include "kit/serial_worker.h"

#include "kit/window_thread.h"

void SerialWorker::serve() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> g(lock);
            asked.wait(g, [&] { return !waiting.empty(); });
            task = std::move(waiting.front());
            waiting.pop_front();
        }
        task();
    }
}

bool SerialWorker::ask(std::function<void()> task, std::string* why) {
    std::lock_guard<std::mutex> g(lock);
    if (!started) {
        started = thread_start_masked([](void* self) { static_cast<SerialWorker*>(self)->serve(); },
                                      this, why);
        if (!started) return false;
    }
    waiting.push_back(std::move(task));
    asked.notify_one();
    return true;
}
