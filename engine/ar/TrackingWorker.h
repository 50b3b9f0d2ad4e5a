#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/WorkerThread.h"
#include "vision/pvAugmentedVision.h"

namespace engine {

// A camera frame's tracking on a thread of its own, so that the screen keeps drawing while
// the frame is matched. A frame is handed over as a copy and tracked there; its findings
// are taken back on the main thread once they are there. One frame is in hand at a time.
// The work is all that runs on that thread: whoever owns the tracker sets it up before the
// first frame is handed over and lets it go after the worker is gone, so that no two calls
// into it overlap.
class TrackingWorker {
public:
    struct Frame {
        int width = 0, height = 0;
        std::vector<std::uint8_t> rgba;  // 4 bytes a pixel, rows of `width` pixels
    };
    using Findings = std::vector<pvMarkerInfo>;
    using Work = std::function<Findings(const Frame&)>;

    explicit TrackingWorker(Work work);
    // Waits for the frame being tracked, if any, then stops the thread.
    ~TrackingWorker();
    TrackingWorker(const TrackingWorker&) = delete;
    TrackingWorker& operator=(const TrackingWorker&) = delete;

    // A frame is in hand: handed over, and its findings not taken yet.
    bool busy() const;
    // Hands over a copy of the frame; false, and nothing done, while one is in hand.
    bool hand(const std::uint8_t* rgba, int width, int height);
    // Returns once the frame in hand has been tracked (at once when none is in hand, or
    // when the work has failed).
    void wait();
    // The findings of the frame in hand once it has been tracked, which frees the worker
    // for the next one; nothing while it is still being tracked or none is in hand.
    std::optional<Findings> take();
    // The frame handed over last; its pixels stay until the next one is handed over.
    const Frame& frame() const { return frame_; }

private:
    void run();

    Work work_;
    Frame frame_;
    Findings findings_;
    // Under the thread's lock:
    bool inHand_ = false;   // handed over, findings not taken
    bool waiting_ = false;  // handed over, not started
    bool done_ = false;     // tracked, findings not taken
    WorkerThread thread_;
};

}  // namespace engine
