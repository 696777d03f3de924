// The worker's thread. A worker is never destroyed (its thread may still run while exit's
// destructors do), so its owners keep it in memory that is never freed.
#include "kit/serial_worker.h"

#include <csignal>
#include <system_error>
#include <thread>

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
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &before);
        try {
            std::thread([this] { serve(); }).detach();
            started = true;
        } catch (const std::system_error& e) {
            *why = e.what();
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        if (!started) return false;
    }
    waiting.push_back(std::move(task));
    asked.notify_one();
    return true;
}
