#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/EngineRig.h"
#include "tests/support/Sanitized.h"
#include "tools/ContentService.h"

namespace testing_support {

struct RunResult {
    int exitCode = -1;
    std::string output;
    std::vector<nlohmann::json> trace;

    std::vector<std::string> events() const {
        std::vector<std::string> names;
        for (const auto& e : trace) names.push_back(e["event"]);
        return names;
    }
    const nlohmann::json* first(const std::string& event) const {
        for (const auto& e : trace)
            if (e["event"] == event) return &e;
        return nullptr;
    }
};

// Runs the real app headless with a script, as a person checking a road would.
inline RunResult runApp(const TempDir& dir, const std::string& script, const std::string& extra = "") {
    std::string scriptPath = dir.path() + "/script.txt";
    std::string tracePath = dir.path() + "/trace.jsonl";
    std::ofstream(scriptPath) << script;
    std::string command = std::string(NURA_BIN) + " --headless --fps 200 --data-dir '" + dir.path() + "/data'" + " --script '" +
                          scriptPath + "' --trace '" + tracePath + "' " + extra + " 2>&1";
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) result.output += buffer;
    int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(tracePath);
    std::string line;
    while (std::getline(in, line)) result.trace.push_back(nlohmann::json::parse(line));
    return result;
}

// The content service on the demo catalogue (or another root), in this process.
struct DemoService {
    std::ostringstream log;
    ContentService service;
    explicit DemoService(const std::string& root = NURA_DEMO_ROOT) : service(root, log) { service.start("127.0.0.1", 0); }
    std::string flag() const { return "--service " + service.baseUrl(); }
};

// The app started headless with a script, not waited for: its process id.
inline pid_t startApp(const TempDir& dir, const std::string& script, const std::string& extra) {
    std::string scriptPath = dir.path() + "/kill-script.txt";
    std::ofstream(scriptPath) << script;
    std::string command = std::string("exec ") + NURA_BIN + " --headless --fps 200 --data-dir '" + dir.path() + "/data' --script '" +
                          scriptPath + "' " + extra + " > '" + dir.path() + "/killed-run.txt' 2>&1";
    pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// The app of a measured run: in a process of its own, started at once, whose peak resident
// memory is read when it ends. With `addressSpace` (bytes, not 0) it may map no more than
// that, as a device's memory would stop it; sanitised builds are not bounded so, their
// shadow memory maps far more.
class MeasuredApp {
public:
    MeasuredApp(const std::string& folder, const std::string& script, const std::string& extra, std::uint64_t addressSpace = 0)
        : folder_(folder) {
        std::filesystem::create_directories(folder_);
        std::ofstream(folder_ + "/script.txt") << script;
        std::string command = std::string("exec ") + NURA_BIN + " --headless --fps 200 --data-dir '" + folder_ + "/data' --script '" +
                              folder_ + "/script.txt' --trace '" + folder_ + "/trace.jsonl' " + extra + " > '" + folder_ +
                              "/output.txt' 2>&1";
        pid_ = fork();
        if (pid_ == 0) {
            if (addressSpace > 0 && !kSanitized) {
                rlimit limit{addressSpace, addressSpace};
                setrlimit(RLIMIT_AS, &limit);
            }
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    MeasuredApp(const MeasuredApp&) = delete;
    MeasuredApp& operator=(const MeasuredApp&) = delete;
    ~MeasuredApp() { wait(); }

    // Waits for it to end: its run, as runApp gives it.
    const RunResult& wait() {
        if (pid_ > 0) {
            int status = 0;
            rusage usage{};
            if (wait4(pid_, &status, 0, &usage) == pid_) {
                result_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                peakKilobytes_ = usage.ru_maxrss;
            }
            pid_ = 0;
            std::ifstream output(folder_ + "/output.txt");
            result_.output.assign(std::istreambuf_iterator<char>(output), {});
            std::ifstream in(folder_ + "/trace.jsonl");
            std::string line;
            while (std::getline(in, line)) result_.trace.push_back(nlohmann::json::parse(line, nullptr, false));
        }
        return result_;
    }
    long peakMegabytes() {
        wait();
        return peakKilobytes_ / 1024;
    }
    std::string dataFolder() const { return folder_ + "/data"; }

private:
    std::string folder_;
    pid_t pid_ = 0;
    RunResult result_;
    long peakKilobytes_ = 0;
};

}  // namespace testing_support
