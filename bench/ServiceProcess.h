#pragma once

#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace bench {

// The content service program serving a folder on a free loopback port, in a process of
// its own (so that its memory is its own), stopped when this goes or when asked.
class ServiceProcess {
public:
    // Its port is written to a file beside the folder.
    explicit ServiceProcess(const std::string& root) : portFile_(root + ".port") {
        pid_ = fork();
        if (pid_ == 0) {
            if (!freopen("/dev/null", "w", stdout)) _exit(126);
            execl(NURA_SERVICE_BIN, "nura-service", "--root", root.c_str(), "--port", "0", "--port-file", portFile_.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 500 && port_ == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::ifstream(portFile_) >> port_;
        }
    }
    ~ServiceProcess() { stop(); }
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    // 0 when it did not start.
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

private:
    std::string portFile_;
    pid_t pid_ = 0;
    int port_ = 0;
};

}  // namespace bench
