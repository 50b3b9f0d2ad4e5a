/*
 * Keeps the wait between tries and the last cause of failure, each updated by its own call.
 */
#include "engine/core/RetryBackoff.h"

#include <algorithm>

namespace engine {

bool RetryBackoff::noteFailure(std::string_view cause) {
    if (cause == cause_) return false;
    cause_ = cause;
    return true;
}

void RetryBackoff::scheduleRetry(double now) {
    // With the default limits the waits run 1, 2, 4, 8, 16, 32, 60, 60.
    wait_ = wait_ == 0 ? firstWait_ : std::min(wait_ * 2, longestWait_);
    nextTry_ = now + wait_;
}

bool RetryBackoff::noteSuccess() {
    wait_ = 0;
    nextTry_ = 0;
    // Read before the cause is cleared, since isFailing looks at it.
    bool wasFailing = isFailing();
    cause_.clear();
    return wasFailing;
}

}  // namespace engine
