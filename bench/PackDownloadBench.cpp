// Downloads a content pack of ten files (200 MB by default) on loopback with the app's web
// requests (each file held to its size and SHA-256 as it streams), stepping the engine back
// to back and, as the app does, at 60 frames a second, and with curl's command-line tool,
// from nura-service and from nginx, in rounds that take turns; reports the fastest round's
// throughputs and their ratios for each server, this process's peak memory, and the bytes
// that a resume fetches after a cut at the half of a file.
//     pack_download_bench [--total-mb N] [--rounds N]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/FramePacer.h"
#include "engine/headless/HeadlessSetup.h"
#include "engine/net/Sha256.h"
#include "engine/net/WebClient.h"
#include "tests/support/CuttingProxy.h"
#include "bench/ServiceProcess.h"
#include "tests/support/NginxServer.h"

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

struct Server {
    std::string name;
    std::string base;  // the pack folder's address
};

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The pack with the app's requests, each file held to its size and SHA-256 as it streams:
// seconds, or a negative number when a file failed.
// `pacer`, when given, keeps the frames at the app's rate; else they run back to back.
double appDownload(engine::Engine& engine, const std::string& base, const std::string& into, const std::vector<engine::DownloadCheck>& checks,
                   engine::FramePacer* pacer) {
    auto start = Clock::now();
    for (int f = 0; f < kFiles; ++f) {
        std::string name = "f" + std::to_string(f) + ".bundle";
        auto request = engine.web().download(base + name, into + "/" + name, {}, checks[static_cast<std::size_t>(f)]);
        while (!request->isDone()) {
            engine.step();
            if (!pacer) continue;
            // As the app's frame loop waits between frames.
            engine.web().transferUntil(pacer->nextFrame());
            pacer->waitForNextFrame();
        }
        if (request->failed()) {
            std::cerr << name << ": " << request->error() << "\n";
            return -1;
        }
    }
    return since(start);
}

double curlDownload(const std::string& base, const std::string& into) {
    std::string command = "curl -s";
    for (int f = 0; f < kFiles; ++f)
        command += " -o '" + into + "/f" + std::to_string(f) + ".bundle' '" + base + "f" + std::to_string(f) + ".bundle'";
    auto start = Clock::now();
    return std::system(command.c_str()) == 0 ? since(start) : -1;
}

// How the app's requests are driven in a case, or curl's tool in their place.
enum class Way { BackToBack, Paced, Curl };

}  // namespace

int main(int argc, char** argv) {
    long totalMb = 200;
    int rounds = 10;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--total-mb") totalMb = std::max(1L, std::atol(argv[i + 1]));
        if (std::string(argv[i]) == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    auto fileBytes = static_cast<std::size_t>(totalMb) * 1024 * 1024 / kFiles;
    std::string dir = makeTempDir();
    fs::path packFolder = fs::path(dir) / "root/packs/01";
    writePack(packFolder, fileBytes);
    std::vector<engine::DownloadCheck> checks;
    for (int f = 0; f < kFiles; ++f) {
        engine::DownloadCheck check;
        check.size = static_cast<std::int64_t>(fileBytes);
        check.sha256 = engine::Sha256::ofFile((packFolder / ("f" + std::to_string(f) + ".bundle")).string());
        checks.push_back(check);
    }

    bench::ServiceProcess service(dir + "/root");
    int port = service.port();
    if (port == 0) {
        std::cerr << "the content service did not start\n";
        return 1;
    }
    std::vector<Server> servers = {{"nura-service", "http://127.0.0.1:" + std::to_string(port) + "/packs/01/"}};
    std::unique_ptr<testing_support::NginxServer> nginx;
    if (testing_support::NginxServer::available()) {
        nginx = std::make_unique<testing_support::NginxServer>(dir + "/root");
        if (nginx->running()) servers.push_back({"nginx", nginx->url("/packs/01/")});
        else std::cerr << "nginx did not start: " << nginx->errorLog() << "\n";
    } else {
        std::cerr << "no nginx here: only the content service is measured\n";
    }
    fs::create_directories(dir + "/app");
    fs::create_directories(dir + "/curl");
    auto setup = engine::headlessSetup(dir + "/data");
    setup.echoLog = false;
    auto built = engine::buildEngine(std::move(setup));
    engine::Engine& engine = *built;
    engine.step();
    long before = peakKilobytes();

    std::vector<std::string> report;
    double megabytes = static_cast<double>(totalMb);
    const Way ways[] = {Way::BackToBack, Way::Paced, Way::Curl};
    for (const auto& server : servers) {
        std::map<Way, double> fastest;
        // Taking turns at going first, so that none always meets a cold or a warm cache.
        for (int round = 0; round < rounds; ++round)
            for (int k = 0; k < 3; ++k) {
                Way way = ways[(round + k) % 3];
                engine::FramePacer pacer(60);
                double took = way == Way::Curl ? curlDownload(server.base, dir + "/curl")
                                               : appDownload(engine, server.base, dir + "/app", checks, way == Way::Paced ? &pacer : nullptr);
                if (took <= 0) {
                    std::cerr << server.name << ": a download failed\n";
                    return 1;
                }
                if (!fastest.contains(way) || took < fastest[way]) fastest[way] = took;
            }
        std::cout << server.name << ": app " << megabytes / fastest[Way::BackToBack] << " MB/s, app at 60 frames a second "
                  << megabytes / fastest[Way::Paced] << " MB/s, curl " << megabytes / fastest[Way::Curl] << " MB/s (fastest of " << rounds
                  << " rounds)\n";
        report.push_back(server.name + ": throughput app (hashing) / curl (goal at least 0.9): " +
                         std::to_string(fastest[Way::Curl] / fastest[Way::BackToBack]) + " (fastest of " + std::to_string(rounds) + " rounds)");
        report.push_back(server.name + ": throughput app (hashing) at 60 frames a second, as it runs / curl (goal at least 0.9): " +
                         std::to_string(fastest[Way::Curl] / fastest[Way::Paced]) + " (fastest of " + std::to_string(rounds) + " rounds)");
    }

    // A file cut at its half, then resumed: the bytes the resume fetched.
    std::string resumeLine = "resume after a cut at 50 %: not measured (no nginx)";
    if (nginx && nginx->running()) {
        testing_support::CuttingProxy proxy(nginx->port());
        engine::DownloadCheck check = checks[0];
        check.keepPartial = true;
        proxy.cutNext("f0.bundle", fileBytes / 2);
        std::string path = dir + "/app/resumed.bundle";
        auto cut = engine.web().download(proxy.url("/packs/01/f0.bundle"), path, {}, check);
        while (!cut->isDone()) engine.step();
        check.resumeFrom = fs::exists(path) ? fs::file_size(path) : 0;
        check.validator = cut->validator();
        auto rest = engine.web().download(proxy.url("/packs/01/f0.bundle"), path, {}, check);
        while (!rest->isDone()) engine.step();
        resumeLine = "resume after a cut at 50 %: " + std::to_string(rest->size()) + " of " + std::to_string(fileBytes) + " bytes fetched" +
                     (rest->failed() ? " (failed: " + rest->error() + ")" : ", the file whole and its hash right");
    }
    long after = peakKilobytes();

    service.stop();
    nginx.reset();
    fs::remove_all(dir);
    std::cout << "pack of " << totalMb << " MB in " << kFiles << " files\n"
              << "peak memory: " << after / 1024 << " MB (" << before / 1024 << " MB before the downloads)\n"
              << resumeLine << "\n";
    for (const auto& line : report) std::cout << line << "\n";
    return 0;
}
