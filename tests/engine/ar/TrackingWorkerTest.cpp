// The tracking worker with work of the test's own, which it holds up or lets finish, so
// that what the main thread sees while a frame is in hand is known, not a matter of speed.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "engine/ar/TrackingWorker.h"

using engine::TrackingWorker;

namespace {

// Work that waits for the test to let it go, then says what it saw.
class HeldWork {
public:
    // The returned function points back at this object, which therefore has to outlive the worker.
    // A promise can be set only once, so one HeldWork serves a single frame; a second would throw.
    TrackingWorker::Work work() {
        return [this](const TrackingWorker::Frame& frame) {
            // A plain field is enough: it is written before started is set, and the test reads it
            // after waiting on that promise.
            thread = std::this_thread::get_id();
            started.set_value();
            release.get_future().wait();
            pvMarkerInfo info{};
            // The first byte of the frame comes back as the marker's ID and the width as its
            // position, which lets a test tell which frame was tracked.
            info.markerID = frame.rgba.empty() ? -1 : frame.rgba[0];
            info.position[0] = static_cast<float>(frame.width);
            finished = true;
            return TrackingWorker::Findings{info};
        };
    }
    std::promise<void> started, release;
    std::thread::id thread;
    std::atomic<bool> finished{false};
};

// Four bytes a pixel, so the default 4 by 2 frame has 32 bytes: the first as given, the others 9.
std::vector<std::uint8_t> frameOf(std::uint8_t first, int width = 4, int height = 2) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height * 4), 9);
    rgba[0] = first;
    return rgba;
}

}  // namespace

TEST(TrackingWorker, TracksAFrameOnAThreadOfItsOwnWhileTheCallerGoesOn) {
    HeldWork held;
    auto started = held.started.get_future();
    TrackingWorker worker(held.work());
    EXPECT_FALSE(worker.busy());
    auto pixels = frameOf(7);
    ASSERT_TRUE(worker.hand(pixels.data(), 4, 2));
    pixels[0] = 99;  // the worker has its own copy
    started.wait();
    EXPECT_TRUE(worker.busy());
    // The work is held at release at this point, so the empty answer does not depend on how fast
    // the threads run.
    EXPECT_FALSE(worker.take()) << "nothing while the frame is still being tracked";
    EXPECT_NE(held.thread, std::this_thread::get_id());
    held.release.set_value();
    worker.wait();
    auto found = worker.take();
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ((*found)[0].markerID, 7);
    EXPECT_EQ((*found)[0].position[0], 4.0f);
    EXPECT_FALSE(worker.busy());
    EXPECT_FALSE(worker.take()) << "taken once";
    EXPECT_EQ(worker.frame().rgba[0], 7) << "the frame stays until the next is handed over";
}

TEST(TrackingWorker, TakesOneFrameAtATime) {
    HeldWork held;
    auto started = held.started.get_future();
    TrackingWorker worker(held.work());
    auto first = frameOf(1), second = frameOf(2);
    ASSERT_TRUE(worker.hand(first.data(), 4, 2));
    started.wait();
    EXPECT_FALSE(worker.hand(second.data(), 4, 2)) << "one frame in hand";
    EXPECT_EQ(worker.frame().rgba[0], 1);
    held.release.set_value();
    worker.wait();
    ASSERT_TRUE(worker.take());
    // Tried after the first result has been taken, so these two are refused for their null pixels
    // and zero width and not because the worker is busy.
    EXPECT_FALSE(worker.hand(nullptr, 4, 2));
    EXPECT_FALSE(worker.hand(second.data(), 0, 2));
    EXPECT_FALSE(worker.busy()) << "a refused frame leaves nothing in hand";
}

TEST(TrackingWorker, WaitingWithNothingInHandReturnsAtOnce) {
    TrackingWorker worker([](const TrackingWorker::Frame&) { return TrackingWorker::Findings{}; });
    worker.wait();
    EXPECT_FALSE(worker.take());
    auto pixels = frameOf(3);
    ASSERT_TRUE(worker.hand(pixels.data(), 4, 2));
    worker.wait();
    auto found = worker.take();
    ASSERT_TRUE(found);
    // An empty list is still a result: take() returns a value here, unlike before the frame was
    // handed over.
    EXPECT_TRUE(found->empty());
}

TEST(TrackingWorker, GoesOnlyOnceTheFrameBeingTrackedIsDone) {
    HeldWork held;
    auto started = held.started.get_future();
    auto worker = std::make_unique<TrackingWorker>(held.work());
    auto pixels = frameOf(5);
    ASSERT_TRUE(worker->hand(pixels.data(), 4, 2));
    started.wait();
    // The release has to come from another thread, because reset() blocks this one until the frame
    // is done; released after reset() on this thread, the test would hang.
    std::thread letGo([&] { held.release.set_value(); });
    worker.reset();
    letGo.join();
    // Set by the work just before it returns, so true here means that the destructor waited for
    // it.
    EXPECT_TRUE(held.finished) << "the tracker is not let go under a frame being tracked";
}
