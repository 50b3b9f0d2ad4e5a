/*
 * Passes one frame at a time to a worker thread and its findings back, with three flags under the
 * thread's lock. hand() sets inHand_ and waiting_, run() clears waiting_ and later sets done_, and
 * take() clears the other two, after which hand() accepts a frame again.
 */
#include "engine/ar/TrackingWorker.h"

#include <mutex>

namespace engine {

TrackingWorker::TrackingWorker(Work work) : work_(std::move(work)) {
    thread_.start("tracking", [this] { run(); });
}

TrackingWorker::~TrackingWorker() { thread_.stop(); }

bool TrackingWorker::busy() const {
    std::lock_guard lock(thread_.mutex());
    return inHand_;
}

bool TrackingWorker::hand(const std::uint8_t* rgba, int width, int height) {
    std::lock_guard lock(thread_.mutex());
    if (inHand_ || !rgba || width <= 0 || height <= 0) return false;
    // The thread reads the frame only while one is in hand, so it is free to change here.
    frame_.width = width;
    frame_.height = height;
    // Four bytes a pixel: a 640 by 480 frame copies 1228800 bytes. Widening before multiplying
    // keeps the product from overflowing int.
    frame_.rgba.assign(rgba, rgba + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    inHand_ = waiting_ = true;
    done_ = false;
    thread_.notify();
    return true;
}

void TrackingWorker::wait() {
    std::unique_lock lock(thread_.mutex());
    thread_.wait(lock, [&] { return !inHand_ || done_; });
}

std::optional<TrackingWorker::Findings> TrackingWorker::take() {
    std::lock_guard lock(thread_.mutex());
    if (!inHand_ || !done_) return std::nullopt;
    inHand_ = done_ = false;
    return std::move(findings_);
}

void TrackingWorker::run() {
    std::unique_lock lock(thread_.mutex());
    while (thread_.wait(lock, [&] { return waiting_; })) {
        waiting_ = false;
        // The lock is released while the work runs so that busy(), hand() and take() don't block.
        // frame_ can be read without it because hand() refuses new frames while inHand_ is set.
        lock.unlock();
        Findings found = work_(frame_);
        lock.lock();
        findings_ = std::move(found);
        done_ = true;
        thread_.notify();
    }
}

}  // namespace engine
