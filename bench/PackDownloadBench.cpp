// Downloads a content pack of ten files (200 MB by default) from nura-service on loopback
// with the app's web requests, then the same files with curl's command-line tool from the
// same server, and reports both throughputs, their ratio and this process's peak memory.
//     pack_download_bench [--total-mb N]
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/headless/HeadlessSetup.h"
#include "engine/net/WebClient.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFiles = 10;

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::string makeTempDir() {
    std::string pattern = (fs::temp_directory_path() / "nura-bench-XXXXXX").string();
    return mkdtemp(pattern.data());
}

void writePack(const fs::path& folder, std::size_t fileBytes) {
    fs::create_directories(folder);
    std::vector<char> block(1 << 20);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 2654435761u) >> 13);
    for (int f = 0; f < kFiles; ++f) {
        std::ofstream out(folder / ("f" + std::to_string(f) + ".bundle"), std::ios::binary);
        for (std::size_t written = 0; written < fileBytes; written += block.size())
            out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), fileBytes - written)));
    }
}

pid_t startService(const std::string& root, const std::string& portFile) {
    pid_t pid = fork();
    if (pid == 0) {
        freopen("/dev/null", "w", stdout);
        execl(NURA_SERVICE_BIN, "nura-service", "--root", root.c_str(), "--port", "0", "--port-file", portFile.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

}  // namespace

int main(int argc, char** argv) {
    long totalMb = 200;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--total-mb") totalMb = std::max(1L, std::atol(argv[i + 1]));
    auto fileBytes = static_cast<std::size_t>(totalMb) * 1024 * 1024 / kFiles;
    std::string dir = makeTempDir();
    writePack(fs::path(dir) / "root/packs/01", fileBytes);

    std::string portFile = dir + "/port";
    pid_t service = startService(dir + "/root", portFile);
    int port = 0;
    for (int i = 0; i < 500 && port == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream(portFile) >> port;
    }
    if (port == 0) {
        std::cerr << "the content service did not start\n";
        return 1;
    }
    std::string base = "http://127.0.0.1:" + std::to_string(port) + "/packs/01/";
    fs::create_directories(dir + "/app");
    fs::create_directories(dir + "/curl");
    double seconds = 0;
    long before = 0;
    {
        auto setup = engine::headlessSetup(dir + "/data");
        setup.echoLog = false;
        auto built = engine::buildEngine(std::move(setup));
        engine::Engine& engine = *built;
        engine.step();
        before = peakKilobytes();
        auto start = Clock::now();
        for (int f = 0; f < kFiles; ++f) {
            std::string name = "f" + std::to_string(f) + ".bundle";
            auto request = engine.web().download(base + name, dir + "/app/" + name);
            while (!request->isDone()) engine.step();
            if (request->failed()) {
                std::cerr << name << ": " << request->error() << "\n";
                return 1;
            }
        }
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    long after = peakKilobytes();

    std::string command = "curl -s";
    for (int f = 0; f < kFiles; ++f)
        command += " -o '" + dir + "/curl/f" + std::to_string(f) + ".bundle' '" + base + "f" + std::to_string(f) + ".bundle'";
    auto curlStart = Clock::now();
    int curlStatus = std::system(command.c_str());
    double curlSeconds = std::chrono::duration<double>(Clock::now() - curlStart).count();

    kill(service, SIGTERM);
    waitpid(service, nullptr, 0);
    fs::remove_all(dir);
    if (curlStatus != 0) {
        std::cerr << "curl failed\n";
        return 1;
    }
    double megabytes = static_cast<double>(totalMb);
    double appRate = megabytes / seconds;
    double curlRate = megabytes / curlSeconds;
    std::cout << "pack of " << totalMb << " MB in " << kFiles << " files\n"
              << "app's requests: " << appRate << " MB/s\n"
              << "curl:           " << curlRate << " MB/s\n"
              << "throughput ratio app / curl: " << appRate / curlRate << "\n"
              << "peak memory: " << after / 1024 << " MB (" << before / 1024 << " MB before the download)\n";
    return 0;
}
