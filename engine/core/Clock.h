#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

// Where the frame loop takes its time from. Tests step fixed frames; the app reads real time.
class Clock {
public:
    virtual ~Clock() = default;
    // The time, in seconds since the first frame, of the frame with the given number.
    virtual double frameTime(std::uint64_t frame) = 0;
};

// Every frame is exactly `step` seconds after the one before it.
class FixedStepClock final : public Clock {
public:
    explicit FixedStepClock(double step) : step_(step) {}
    double frameTime(std::uint64_t frame) override { return static_cast<double>(frame) * step_; }
    double step() const { return step_; }

private:
    double step_;
};

// Wall-clock time; a stall longer than maxStep counts as maxStep, so a paused process does
// not make every timer fire at once when it comes back.
class RealClock final : public Clock {
public:
    explicit RealClock(double maxStep = 0.25) : maxStep_(maxStep) {}
    double frameTime(std::uint64_t frame) override;

private:
    using SteadyClock = std::chrono::steady_clock;
    double maxStep_;
    double last_ = 0;
    SteadyClock::time_point lastReading_{};
};

}  // namespace engine
