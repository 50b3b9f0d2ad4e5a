#pragma once

#include <cstdint>

namespace engine {

// The time values of the frame that is running.
class FrameTime {
public:
    // Seconds since the first frame, at the start of this frame.
    double time() const { return time_; }
    // Seconds since the previous frame.
    float deltaTime() const { return deltaTime_; }
    // Number of the running frame, 0 for the first.
    std::uint64_t frameCount() const { return frameCount_; }

    void beginFrame(std::uint64_t frame, double time, float deltaTime) {
        frameCount_ = frame;
        time_ = time;
        deltaTime_ = deltaTime;
    }

private:
    double time_ = 0;
    float deltaTime_ = 0;
    std::uint64_t frameCount_ = 0;
};

}  // namespace engine
