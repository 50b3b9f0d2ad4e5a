#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>

#include "tests/support/Sanitized.h"

namespace testing_support {

struct ChildOutcome {
    int exitCode = -1;  // -1: ended by a signal (an abort, say)
    long peakKilobytes = 0;
};

// Runs `body` in a process of its own, forked from this one, and gives the code it returns
// (an exception it lets out is 100) and its peak resident memory. The child starts with the
// memory of this process, so a peak means something beside the peak of a child that does
// the same with a harmless input. With `extraAddressSpace` (bytes, not 0) the child may map
// no more than that beyond what this process maps now, as a device's memory would stop it
// (not in a sanitised build, whose shadow memory maps far more).
inline ChildOutcome inChild(const std::function<int()>& body, std::uint64_t extraAddressSpace = 0) {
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
        } catch (...) {
        }
        _exit(code);
    }
    ChildOutcome outcome;
    int status = 0;
    rusage usage{};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        outcome.peakKilobytes = usage.ru_maxrss;
    }
    return outcome;
}

}  // namespace testing_support
