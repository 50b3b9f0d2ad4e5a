// Start to shelf: the app started as a person starts it, from the process's start to the
// title's first frame and to the shelf's (drawn, in a window; headless draws only for a
// screenshot, so there the first frame that would show it), on a first start. The title
// stays its set while between the two, however quick the rest was. Against the demo content service
// (the version check and the book list asked over HTTP) and against the same start whose
// answers need no wait at all (offline: no question is asked, the stored catalogue opens
// the shelf), headless and in a window on a virtual display of its own. Each case runs
// several times and keeps its fastest; the figures and their ratios end the output.
//     start_bench [--runs N]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/ServiceProcess.h"
#include "tests/support/EngineRig.h"
#include "tests/support/VirtualDisplay.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A frame is run this often: a person's start, at the loop's own pace; the shelf's
// frame is seen within one of them.
constexpr const char* kFramesPerSecond = "240";
// A start that has not reached the shelf by then has failed.
constexpr auto kWatchdog = std::chrono::seconds(30);

// Once the shelf is there, its first frame runs (and is drawn, in a window) before the
// script's next line quits.
constexpr const char* kScript = "until scene qel_Main timeout 20\nwait 1\nquit\n";

constexpr const char* kTitleShown = "\"event\":\"scene\",\"name\":\"Start\"";
constexpr const char* kQuit = "\"event\":\"quit\"";

bool traceSays(const std::string& path, const char* event) {
    std::ifstream trace(path);
    std::string line;
    while (std::getline(trace, line))
        if (line.find(event) != std::string::npos) return true;
    return false;
}

struct Start {
    double title = 0;
    double shelf = 0;
};

// One start of the app in a fresh data folder: the seconds from its process's start to
// the title's first frame and to the frame after the shelf's first one, or nothing when it
// failed.
std::optional<Start> startOnce(const std::string& dir, const std::vector<std::string>& flags, const std::string& display) {
    std::string data = dir + "/data", trace = dir + "/trace.jsonl", script = dir + "/script.txt";
    fs::remove_all(data);
    fs::remove(trace);
    std::ofstream(script) << kScript;
    std::vector<std::string> words = {NURA_BIN, "--fps", kFramesPerSecond, "--data-dir", data, "--script", script, "--trace", trace};
    words.insert(words.end(), flags.begin(), flags.end());
    auto start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
        if (display.empty()) unsetenv("DISPLAY");
        else setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        execv(NURA_BIN, argv.data());
        _exit(127);
    }
    std::optional<Start> took;
    double title = 0;
    while (Clock::now() - start < kWatchdog) {
        double now = std::chrono::duration<double>(Clock::now() - start).count();
        if (title == 0 && traceSays(trace, kTitleShown)) title = now;
        if (traceSays(trace, kQuit)) {
            took = Start{title > 0 ? title : now, now};
            break;
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if (!took) kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return took;
}

struct Case {
    std::string name;
    std::vector<std::string> flags;
    std::string display;
    Start fastest{};
    int runs = 0;
};

}  // namespace

int main(int argc, char** argv) {
    int runs = 7;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    testing_support::TempDir dir;
    bench::ServiceProcess service(NURA_DEMO_CATALOGUE);
    if (service.port() == 0) {
        std::cerr << "start_bench: the content service did not start\n";
        return 1;
    }
    std::string served = "http://127.0.0.1:" + std::to_string(service.port());
    testing_support::VirtualDisplay window;
    if (!window.running()) std::cerr << "start_bench: no virtual display (Xvfb): only headless starts are measured\n";

    std::vector<Case> cases = {{"headless, demo service", {"--headless", "--service", served}, ""},
                               {"headless, offline", {"--headless", "--network", "none"}, ""}};
    if (window.running()) {
        cases.push_back({"window, demo service", {"--service", served}, window.name()});
        cases.push_back({"window, offline", {"--network", "none"}, window.name()});
    }
    // Taking turns, so that neither meets a warmer or busier machine than the other.
    for (int run = 0; run < runs; ++run)
        for (auto& c : cases) {
            auto took = startOnce(dir.path(), c.flags, c.display);
            if (!took) {
                std::cerr << "start_bench: " << c.name << ": the start did not reach the shelf\n";
                return 1;
            }
            if (c.runs == 0 || took->shelf < c.fastest.shelf) c.fastest = *took;
            ++c.runs;
        }
    for (const auto& c : cases)
        std::cout << "start to title, then to shelf, " << c.name << ": " << c.fastest.title * 1000 << " ms, " << c.fastest.shelf * 1000
                  << " ms (fastest of " << c.runs << " runs; the title shown " << (c.fastest.shelf - c.fastest.title) * 1000 << " ms)\n";
    for (std::size_t i = 0; i + 1 < cases.size(); i += 2)
        std::cout << "start to title, " << cases[i].name << " (goal under 1000 ms): " << cases[i].fastest.title * 1000 << " ms\n"
                  << "start to shelf, " << cases[i].name
                  << " / the same start answered at once: " << cases[i].fastest.shelf / cases[i + 1].fastest.shelf << "\n";
    return 0;
}
