// Many families downloading at once: N clients (200 unless --clients says otherwise) each
// fetch a whole pack at the same time, file after file on one connection, from the content
// service, then from nginx serving the same folder, then through an edge cache in front of
// that nginx (empty when the N clients arrive, as on the day a pack comes out). Every byte
// is checked against the file it belongs to; a failed or wrong transfer fails the benchmark.
// Reports, per server, the time for all of them, and the server's memory at rest, under one
// client and under N, with whether the service's growth from one client to N stays within a
// stated bound, and how many of the N clients' requests reached the origin behind the edge.
// Its last lines are the ratios.
#include <curl/curl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "bench/ServiceProcess.h"
#include "tests/support/EdgeCache.h"
#include "tests/support/NginxServer.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The memory the service may take on for serving N clients beyond what it takes for one:
// a worker's buffers and a connection's state, not the files (which it streams).
constexpr long kBoundKilobytes = 8 * 1024;

struct Options {
    int clients = 200;
    int files = 5;
    std::size_t fileBytes = 512 * 1024;
    // Rounds of the N clients against each server: the fastest and the least CPU are kept.
    int runs = 5;
};

// The pack's files, made here: bytes that differ from file to file and place to place.
std::vector<std::string> writePack(const fs::path& folder, const Options& options) {
    fs::create_directories(folder);
    std::vector<std::string> files;
    for (int f = 0; f < options.files; ++f) {
        std::string bytes(options.fileBytes, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u + static_cast<unsigned>(f) * 97) >> 11);
        std::ofstream(folder / ("f" + std::to_string(f) + ".bundle"), std::ios::binary) << bytes;
        files.push_back(std::move(bytes));
    }
    return files;
}

// The CPU time a process's threads have used, in seconds (the scheduler's count, in
// nanoseconds, rather than the coarse ticks of its stat).
double cpuSeconds(pid_t pid) {
    double seconds = 0;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double nanoseconds = 0;
        if (schedstat >> nanoseconds) seconds += nanoseconds / 1e9;
    }
    return seconds;
}

long residentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// The largest resident size of a process while it is watched.
class MemoryWatch {
public:
    explicit MemoryWatch(pid_t pid) : pid_(pid), peak_(residentKilobytes(pid)), thread_([this] {
        while (!stop_) {
            peak_ = std::max(peak_.load(), residentKilobytes(pid_));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }) {}
    ~MemoryWatch() { finish(); }
    long finish() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return std::max(peak_.load(), residentKilobytes(pid_));
    }

private:
    pid_t pid_;
    std::atomic<bool> stop_{false};
    std::atomic<long> peak_;
    std::thread thread_;
};

// One client: the pack's files one after another, each compared with the file as it comes.
struct Client {
    CURL* handle = nullptr;
    int file = 0;
    std::size_t at = 0;
    bool wrong = false;
    const std::vector<std::string>* expected = nullptr;

    static std::size_t take(char* data, std::size_t size, std::size_t count, void* self) {
        auto* c = static_cast<Client*>(self);
        const std::string& want = (*c->expected)[static_cast<std::size_t>(c->file)];
        std::size_t n = size * count;
        if (c->at + n > want.size() || std::memcmp(want.data() + c->at, data, n) != 0) c->wrong = true;
        c->at += n;
        return n;
    }
};

struct Round {
    double seconds = 0;
    double serverCpu = 0;  // the server's CPU seconds for the round
    int failed = 0;
    long peakKilobytes = 0;
};

Round download(const std::string& base, pid_t server, int clients, const std::vector<std::string>& files) {
    MemoryWatch watch(server);
    CURLM* multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, static_cast<long>(clients));
    std::vector<Client> all(static_cast<std::size_t>(clients));
    auto arm = [&](Client& c) {
        c.at = 0;
        curl_easy_setopt(c.handle, CURLOPT_URL, (base + "f" + std::to_string(c.file) + ".bundle").c_str());
        curl_multi_add_handle(multi, c.handle);
    };
    for (auto& c : all) {
        c.expected = &files;
        c.handle = curl_easy_init();
        curl_easy_setopt(c.handle, CURLOPT_WRITEFUNCTION, &Client::take);
        curl_easy_setopt(c.handle, CURLOPT_WRITEDATA, &c);
        curl_easy_setopt(c.handle, CURLOPT_PRIVATE, &c);
        // Bounded: a transfer that stalls or takes longer than this fails the round.
        curl_easy_setopt(c.handle, CURLOPT_TIMEOUT, 120L);
        curl_easy_setopt(c.handle, CURLOPT_CONNECTTIMEOUT, 60L);
        arm(c);
    }
    Round round;
    double cpuBefore = cpuSeconds(server);
    auto start = Clock::now();
    int running = clients;
    while (running > 0) {
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            Client* c = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&c));
            long status = 0;
            curl_easy_getinfo(c->handle, CURLINFO_RESPONSE_CODE, &status);
            CURLcode result = message->data.result;
            curl_multi_remove_handle(multi, c->handle);
            bool whole = result == CURLE_OK && status == 200 && !c->wrong && c->at == files[static_cast<std::size_t>(c->file)].size();
            if (!whole) {
                ++round.failed;
                std::cerr << "client file " << c->file << ": " << curl_easy_strerror(result) << ", status " << status
                          << (c->wrong ? ", wrong bytes" : "") << "\n";
            } else if (++c->file < static_cast<int>(files.size())) {
                arm(*c);
                ++running;
            }
        }
        if (running > 0) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    round.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    round.serverCpu = cpuSeconds(server) - cpuBefore;
    for (auto& c : all) curl_easy_cleanup(c.handle);
    curl_multi_cleanup(multi);
    round.peakKilobytes = watch.finish();
    return round;
}

struct Measured {
    std::string name;
    long restKilobytes = 0;
    Round one, many;
};

// `beforeMany` runs between the round of one client and the round of N.
Measured measure(const std::string& name, const std::string& base, pid_t server, const Options& options, const std::vector<std::string>& files,
                 int runs, const std::function<void()>& beforeMany = {}) {
    Measured m;
    m.name = name;
    m.restKilobytes = residentKilobytes(server);
    m.one = download(base, server, 1, files);
    if (beforeMany) beforeMany();
    m.many = download(base, server, options.clients, files);
    // Further rounds when asked: the fastest time and the least CPU, the largest peak.
    for (int run = 1; run < runs; ++run) {
        Round again = download(base, server, options.clients, files);
        m.many.seconds = std::min(m.many.seconds, again.seconds);
        m.many.serverCpu = std::min(m.many.serverCpu, again.serverCpu);
        m.many.peakKilobytes = std::max(m.many.peakKilobytes, again.peakKilobytes);
        m.many.failed += again.failed;
    }
    std::cout << name << ": rest " << m.restKilobytes << " KB; 1 client " << m.one.seconds << " s, peak " << m.one.peakKilobytes << " KB; "
              << options.clients << " clients " << m.many.seconds << " s, " << m.many.serverCpu << " s of the server's CPU, peak "
              << m.many.peakKilobytes << " KB, " << m.many.failed << " failed (fastest of " << runs << " rounds)\n";
    return m;
}

// The N clients through an edge cache in front of `origin`: once with the edge holding the
// pack (after the round of one client), once on an empty edge, as on the day a pack comes
// out, where the clients behind the first wait for its copy.
struct EdgeFigures {
    Round cold;
    int warmOriginRequests = 0;
    int coldOriginRequests = 0;
};

bool measureEdge(const testing_support::NginxServer& origin, const Options& options, const std::vector<std::string>& files,
                 std::vector<Measured>& results, EdgeFigures& figures) {
    testing_support::EdgeCache edge(origin.port(), options.clients * 2 + 16);
    if (!edge.running()) {
        std::cerr << "the edge cache did not start: " << edge.errorLog() << "\n";
        return false;
    }
    int before = 0;
    results.push_back(measure("edge cache", edge.url("/packs/01/"), edge.pid(), options, files, 1, [&] { before = origin.requests(); }));
    figures.warmOriginRequests = origin.requests() - before;
    edge.purge();
    before = origin.requests();
    figures.cold = download(edge.url("/packs/01/"), edge.pid(), options.clients, files);
    figures.coldOriginRequests = origin.requests() - before;
    std::cout << "edge cache, emptied: " << options.clients << " clients " << figures.cold.seconds << " s, " << figures.cold.failed << " failed\n";
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; ++i) {
        std::string flag = argv[i];
        if (flag == "--clients") options.clients = std::clamp(std::atoi(argv[i + 1]), 1, 1000);
        if (flag == "--files") options.files = std::clamp(std::atoi(argv[i + 1]), 1, 100);
        if (flag == "--file-kb") options.fileBytes = static_cast<std::size_t>(std::clamp(std::atol(argv[i + 1]), 1L, 65536L)) * 1024;
        if (flag == "--runs") options.runs = std::clamp(std::atoi(argv[i + 1]), 1, 100);
    }
    signal(SIGPIPE, SIG_IGN);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    testing_support::TempDir dir;
    auto files = writePack(fs::path(dir.path()) / "root/packs/01", options);

    std::vector<Measured> results;
    {
        bench::ServiceProcess service(dir.path() + "/root");
        if (service.port() == 0) {
            std::cerr << "the content service did not start\n";
            return 1;
        }
        results.push_back(
            measure("nura-service", "http://127.0.0.1:" + std::to_string(service.port()) + "/packs/01/", service.pid(), options, files, options.runs));
    }

    EdgeFigures edge;
    bool edged = false;
    if (testing_support::NginxServer::available()) {
        testing_support::NginxServer nginx(dir.path() + "/root", {}, options.clients * 2 + 16);
        if (nginx.running()) {
            results.push_back(measure("nginx", nginx.url("/packs/01/"), nginx.pid(), options, files, options.runs));
            edged = measureEdge(nginx, options, files, results, edge);
        } else {
            std::cerr << "nginx did not start: " << nginx.errorLog() << "\n";
        }
    } else {
        std::cerr << "no nginx here: only the content service is measured\n";
    }
    curl_global_cleanup();

    int failed = 0;
    for (const auto& m : results) failed += m.one.failed + m.many.failed;
    failed += edge.cold.failed;
    const Measured& ours = results.front();
    long growth = ours.many.peakKilobytes - ours.one.peakKilobytes;
    bool withinBound = growth <= kBoundKilobytes;
    std::cout << "content service memory, " << options.clients << " clients over 1: +" << growth << " KB (bound " << kBoundKilobytes
              << " KB): " << (withinBound ? "within" : "OVER") << "\n";
    if (results.size() > 1) {
        const Measured& nginx = results[1];
        std::cout << "nginx memory, " << options.clients << " clients over 1: +" << nginx.many.peakKilobytes - nginx.one.peakKilobytes << " KB\n";
        std::cout << "time for " << options.clients << " clients, content service / nginx: " << ours.many.seconds / nginx.many.seconds
                  << " (fastest of " << options.runs << " rounds)\n";
        // One client program drives all of them, so the time says as much of it as of the
        // servers; what each server spent is their own cost.
        if (nginx.many.serverCpu > 0)
            std::cout << "server CPU for " << options.clients << " clients, content service / nginx: "
                      << ours.many.serverCpu / nginx.many.serverCpu << " (least of " << options.runs << " rounds)\n";
    }
    if (edged) {
        int asked = options.clients * options.files;
        std::cout << "requests of " << options.clients << " clients that reached the origin behind the edge: " << edge.warmOriginRequests
                  << " of " << asked << " holding the pack, " << edge.coldOriginRequests << " of " << asked << " emptied ("
                  << 100.0 * edge.coldOriginRequests / asked << " %)\n";
        std::cout << "time for " << options.clients << " clients, through the edge / nginx alone: " << results[2].many.seconds / results[1].many.seconds
                  << " holding the pack, " << edge.cold.seconds / results[1].many.seconds
                  << " emptied (the clients behind the first wait for its copy in steps of half a second)\n";
    }
    std::cout << "failed transfers: " << failed << "\n";
    // Only a failed or wrong transfer fails the run: the memory is a figure to read, and a
    // sanitised build's allocator keeps more of it for each of the service's workers.
    return failed == 0 ? 0 : 1;
}
