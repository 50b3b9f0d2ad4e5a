#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace engine {

// The time of one frame: seconds since the first frame, and the frame's own length, which
// is what tweens, animations and sound move on by.
struct FrameTick {
    double time = 0;
    double delta = 0;
};

// Where the frame loop takes its time from. Tests step fixed frames; a window reads real time.
class Clock {
public:
    virtual ~Clock() = default;
    // The time of the frame with the given number.
    virtual FrameTick tick(std::uint64_t frame) = 0;
    // The loop waited this long on purpose since the last frame, with nothing moving: the
    // wait counts towards the time (so timers keep theirs) but not towards the next frame's
    // length.
    virtual void rested(double /*seconds*/) {}
};

// Every frame is exactly `step` seconds after the one before it.
class FixedStepClock final : public Clock {
public:
    explicit FixedStepClock(double step) : step_(step) {}
    FrameTick tick(std::uint64_t frame) override {
        return {static_cast<double>(frame) * step_, frame == 0 ? 0.0 : step_};
    }
    double step() const { return step_; }

private:
    double step_;
};

// Wall-clock time: each frame is as long as the time since the one before, so what moves
// keeps its pace on a slow machine; a frame longer than maxStep counts as maxStep, so a
// stalled or paused process does not make everything jump when it comes back.
class RealClock final : public Clock {
public:
    static constexpr double kDefaultMaxStep = 0.1;
    // `now` reads seconds from any fixed start; the steady clock when empty.
    explicit RealClock(double maxStep = kDefaultMaxStep, std::function<double()> now = nullptr);
    FrameTick tick(std::uint64_t frame) override;
    void rested(double seconds) override { rested_ += seconds; }

private:
    double maxStep_;
    std::function<double()> now_;
    double time_ = 0;
    double lastReading_ = 0;
    double rested_ = 0;
};

}  // namespace engine
