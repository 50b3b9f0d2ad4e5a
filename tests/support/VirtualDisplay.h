/*
 * Runs an Xvfb child process for as long as its owner lives. The constructor tries display numbers
 * in turn until a server's socket appears, and the destructor ends the child and reaps it. The
 * process id is the state between them: above zero means a server to use and to stop.
 */
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

namespace testing_support {

// An X server of its own for the test, on the first free display number.
class VirtualDisplay {
public:
    VirtualDisplay() {
        // The process id spreads out tests that run side by side: process 1234 starts at display
        // 124.
        for (int n = 90 + static_cast<int>(getpid() % 50); n < 200 && pid_ <= 0; ++n) {
            if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
                std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
                continue;
            name_ = ":" + std::to_string(n);
            pid_ = fork();
            if (pid_ == 0) {
                freopen("/dev/null", "w", stderr);
                execlp("Xvfb", "Xvfb", name_.c_str(), "-screen", "0", "1280x1400x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
                _exit(127);
            }
            for (int i = 0; i < 200; ++i) {
                if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) return;
                int status = 0;
                // A child that has already ended cuts the wait of up to four seconds short.
                if (waitpid(pid_, &status, WNOHANG) == pid_) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            pid_ = -1;
        }
    }
    ~VirtualDisplay() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    bool running() const { return pid_ > 0; }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    pid_t pid_ = -1;
};

}  // namespace testing_support
