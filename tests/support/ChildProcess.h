#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <thread>

#include "tests/support/Sanitized.h"

namespace testing_support {

struct ChildOutcome {
    static constexpr int kSignalled = -1;  // ended by a signal (an abort, say)
    static constexpr int kTimedOut = -2;   // stopped by the watchdog
    int exitCode = kSignalled;
    long peakKilobytes = 0;
};

// Runs `body` in a process of its own, forked from this one, and gives the code it returns
// (an exception it lets out is 100) and its peak resident memory. The child starts with the
// memory of this process, so a peak means something beside the peak of a child that does
// the same with a harmless input. With `extraAddressSpace` (bytes, not 0) the child may map
// no more than that beyond what this process maps now, as a device's memory would stop it
// (not in a sanitised build, whose shadow memory maps far more). A child still running after
// `watchdog` is stopped: a hang fails where it happens.
inline ChildOutcome inChild(const std::function<int()>& body, std::uint64_t extraAddressSpace = 0,
                            std::chrono::seconds watchdog = std::chrono::seconds(60)) {
    std::uint64_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    pid_t pid = fork();
    if (pid == 0) {
        if (extraAddressSpace > 0 && !kSanitized) {
            rlim_t most = pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) + extraAddressSpace;
            rlimit limit{most, most};
            setrlimit(RLIMIT_AS, &limit);
        }
        int code = 100;
        try {
            code = body();
        } catch (...) {}
        _exit(code);
    }
    ChildOutcome outcome;
    if (pid <= 0) return outcome;
    int status = 0;
    rusage usage{};
    auto until = std::chrono::steady_clock::now() + watchdog;
    pid_t ended = 0;
    while ((ended = wait4(pid, &status, WNOHANG, &usage)) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (ended == 0) {
        kill(pid, SIGKILL);
        wait4(pid, &status, 0, &usage);
        outcome.exitCode = ChildOutcome::kTimedOut;
        return outcome;
    }
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : ChildOutcome::kSignalled;
    outcome.peakKilobytes = usage.ru_maxrss;
    return outcome;
}

}  // namespace testing_support
