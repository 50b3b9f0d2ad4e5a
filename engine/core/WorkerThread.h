#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

// A named thread of its own for one piece of background work, and the stop such work needs done
// right: the stop is set under the same lock the work waits under and every wait wakes for
// it, so no wake-up is lost between a check and a wait; destroying the thread stops it and
// joins it. Whatever the work throws is caught at the thread's entry and kept as a reason
// (a worker thread neither throws nor logs). The work's own state may share the lock.
class WorkerThread {
public:
    WorkerThread() = default;
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Runs the work on a thread named `name` (as a debugger and the system's process list
    // show it; the system keeps its first 15 bytes).
    void start(const std::string& name, std::function<void()> work);
    // Asks the work to stop, wakes every wait and joins. Calling it again does nothing.
    void stop();
    // Waits for the work to end by itself.
    void join();
    bool stopping() const { return stopping_.load(std::memory_order_acquire); }

    std::mutex& mutex() const { return mutex_; }
    // Under `lock` (of mutex()): until `ready` holds, a stop is asked or the work has
    // ended (a wait for its progress would never end then); true when `ready` holds.
    template <class Ready>
    bool wait(std::unique_lock<std::mutex>& lock, Ready ready) {
        changed_.wait(lock, [&] { return stopping() || ended_ || ready(); });
        return !stopping() && ready();
    }
    // The work has returned or thrown.
    bool ended() const { return ended_.load(std::memory_order_acquire); }
    // Wakes every wait, for a change made under the lock.
    void notify() { changed_.notify_all(); }

    // What the work threw, or empty.
    std::string failure() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> ended_{false};
    std::string failure_;
    std::thread thread_;
};

}  // namespace engine
