#include "engine/core/Clock.h"

#include <algorithm>

namespace engine {

double RealClock::frameTime(std::uint64_t frame) {
    auto now = SteadyClock::now();
    if (frame == 0) {
        lastReading_ = now;
        last_ = 0;
        return 0;
    }
    double elapsed = std::chrono::duration<double>(now - lastReading_).count();
    lastReading_ = now;
    last_ += std::clamp(elapsed, 0.0, maxStep_);
    return last_;
}

}  // namespace engine
