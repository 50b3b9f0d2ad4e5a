#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/EngineRig.h"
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
    std::string command = std::string(NURA_BIN) + " --headless --fps 200 --data-dir '" + dir.path() + "/data'" +
                          " --script '" + scriptPath + "' --trace '" + tracePath + "' " + extra + " 2>&1";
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


}  // namespace testing_support
