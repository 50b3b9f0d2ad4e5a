#include "engine/core/WorkerThread.h"

#include <exception>

namespace engine {

WorkerThread::~WorkerThread() { stop(); }

void WorkerThread::start(std::function<void()> work) {
    thread_ = std::thread([this, work = std::move(work)] {
        std::string failed;
        try {
            work();
        } catch (const std::exception& e) {
            failed = e.what();
            if (failed.empty()) failed = "an error without a text";
        } catch (...) {
            failed = "an unknown error";
        }
        std::lock_guard lock(mutex_);
        failure_ = std::move(failed);
        ended_.store(true, std::memory_order_release);
        changed_.notify_all();
    });
}

void WorkerThread::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_.store(true, std::memory_order_release);
    }
    changed_.notify_all();
    join();
}

void WorkerThread::join() {
    if (thread_.joinable()) thread_.join();
}

std::string WorkerThread::failure() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

}  // namespace engine
