/*
 * Runs one job on its own thread and turns what it throws into text. The reason is stored before
 * the ended flag is raised, both under the mutex, so whoever sees ended() can read failure().
 */
#include "engine/core/WorkerThread.h"

#include <pthread.h>

#include <exception>

namespace engine {

WorkerThread::~WorkerThread() { stop(); }

void WorkerThread::start(const std::string& name, std::function<void()> work) {
    // Linux refuses a longer thread name instead of cutting it.
    thread_ = std::thread([this, name = name.substr(0, 15), work = std::move(work)] {
        pthread_setname_np(pthread_self(), name.c_str());
        std::string failed;
        try {
            work();
        } catch (const std::exception& e) {
            failed = e.what();
            // An empty reason means success, so an empty text needs words.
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
    // False when never started or already joined, which makes a repeated stop() harmless.
    if (thread_.joinable()) thread_.join();
}

std::string WorkerThread::failure() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

}  // namespace engine
