/*
 * Sleeps each frame until a due time that moves on by one fixed step.
 */
#include "engine/core/FramePacer.h"

#include <thread>

namespace engine {

FramePacer::FramePacer(double framesPerSecond)
    : step_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / framesPerSecond))), due_(Clock::now()) {}

void FramePacer::waitForNextFrame() {
    due_ += step_;
    auto now = Clock::now();
    // At 50 frames a second, lateness up to 80 ms is kept and made up by not sleeping.
    if (due_ > now) std::this_thread::sleep_until(due_);
    else if (now - due_ > step_ * 4) due_ = now;
}

}  // namespace engine
