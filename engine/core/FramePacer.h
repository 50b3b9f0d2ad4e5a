#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

// Keeps a frame loop at a steady rate by sleeping until each frame is due; a loop that
// falls behind starts counting again from where it is instead of racing to catch up.
class FramePacer {
public:
    explicit FramePacer(double framesPerSecond);
    void waitForNextFrame();
    // When the next frame is due.
    std::chrono::steady_clock::time_point nextFrame() const { return due_ + step_; }
    // Counts again from now: the loop waited otherwise (it rested).
    void restart() { due_ = Clock::now(); }

private:
    using Clock = std::chrono::steady_clock;
    Clock::duration step_;
    Clock::time_point due_;
};

}  // namespace engine
