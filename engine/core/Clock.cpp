/*
 * Turns clock readings into frame times, capping a frame's length but not deliberate waits.
 */
#include "engine/core/Clock.h"

#include <algorithm>

namespace engine {

RealClock::RealClock(double maxStep, std::function<double()> now) : maxStep_(maxStep), now_(std::move(now)) {
    if (!now_)
        now_ = [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); };
}

FrameTick RealClock::tick(std::uint64_t frame) {
    double now = now_();
    double elapsed = frame == 0 ? 0.0 : std::max(0.0, now - lastReading_);
    lastReading_ = now;
    // With 5 s elapsed, 4.95 s rested and a 0.1 cap, time gains 5 and delta is 0.05.
    double rest = std::min(rested_, elapsed);
    rested_ = 0;
    if (frame == 0) return {time_ = 0, 0};
    double delta = std::clamp(elapsed - rest, 0.0, maxStep_);
    time_ += rest + delta;
    return {time_, delta};
}

}  // namespace engine
