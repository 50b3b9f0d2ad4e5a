#pragma once

#include <string>
#include <string_view>

namespace engine {

// The retry rule for a failure that would otherwise repeat every frame: tries again after
// 1, 2, 4 ... seconds, never more than a set longest wait apart, and says a failure only
// when its cause differs from the one said last, and a recovery only after a failure.
class RetryBackoff {
public:
    explicit RetryBackoff(double firstWait = 1.0, double longestWait = 60.0) : firstWait_(firstWait), longestWait_(longestWait) {}

    // True when a try is allowed at this time.
    bool isDue(double now) const { return now >= nextTry_; }
    // Records a failed try; true when its cause differs from the one said last, and so
    // should be said.
    bool noteFailure(std::string_view cause);
    // Puts the next try off: 1, 2, 4 ... seconds from now, never longer than the longest.
    void scheduleRetry(double now);
    // Records a try that worked; true when it ends a run of failures.
    bool noteSuccess();
    bool isFailing() const { return !cause_.empty(); }

private:
    double firstWait_;
    double longestWait_;
    double wait_ = 0;
    double nextTry_ = 0;
    std::string cause_;
};

}  // namespace engine
