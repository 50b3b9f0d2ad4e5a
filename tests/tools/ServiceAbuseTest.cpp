// The content service program as a hostile world uses it, in a process of its own so that its
// memory is its own: heads that never end, bodies it does not take, clients that trickle
// their heads or hold a crowd of connections. Each is refused or outlasted; a normal client
// is served all the while and the service's memory stays bounded.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/EngineRig.h"
#include "tools/ServiceLimits.h"

namespace {

using testing_support::TempDir;
using Clock = std::chrono::steady_clock;

// The service program on a free loopback port, serving a folder with one file of 300,000 bytes.
class ServiceProgram {
public:
    ServiceProgram() {
        std::filesystem::create_directories(root_.path() + "/packs/01");
        std::ofstream(root_.path() + "/packs/01/big.bundle", std::ios::binary) << std::string(kFileBytes, 'x');
        std::string portFile = root_.path() + "/port";
        pid_ = fork();
        if (pid_ == 0) {
            if (!freopen("/dev/null", "w", stdout)) _exit(126);
            execl(NURA_SERVICE_BIN, "nura-service", "--root", root_.path().c_str(), "--port", "0", "--port-file", portFile.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 500 && port_ == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::ifstream(portFile) >> port_;
        }
    }
    ~ServiceProgram() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    int port() const { return port_; }
    // The service's resident memory now, and at its peak, in kilobytes.
    long kilobytes(const char* field) const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
        return 0;
    }

    static constexpr std::size_t kFileBytes = 300000;

private:
    TempDir root_;
    pid_t pid_ = 0;
    int port_ = 0;
};

// A connection to the service from a loopback address of its own choosing (127.0.0.N), as
// another client's would be.
class Connection {
public:
    Connection(int port, const char* from) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in local{AF_INET, 0, {}, {}}, remote{AF_INET, htons(static_cast<std::uint16_t>(port)), {}, {}};
        inet_pton(AF_INET, from, &local.sin_addr);
        inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
        connected_ = bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                     connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0;
    }
    ~Connection() { close(fd_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool connected() const { return connected_; }
    int fd() const { return fd_; }
    bool send(const std::string& bytes) {
        for (std::size_t at = 0; at < bytes.size();) {
            ssize_t sent = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (sent <= 0) return false;
            at += static_cast<std::size_t>(sent);
        }
        return true;
    }
    // What arrives until the service closes the connection, or until `wait` is over.
    std::string answer(std::chrono::milliseconds wait) {
        std::string got;
        auto until = Clock::now() + wait;
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            pollfd fd{fd_, POLLIN, 0};
            if (left <= 0 || poll(&fd, 1, static_cast<int>(left)) <= 0) return got;
            char chunk[65536];
            ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) return got;
            got.append(chunk, static_cast<std::size_t>(n));
        }
    }

private:
    int fd_;
    bool connected_ = false;
};

// A normal client's download of the file, from its own address; the watchdog is generous,
// so that only a client kept waiting behind others fails.
bool servedWhole(int port) {
    Connection normal(port, "127.0.0.2");
    if (!normal.connected() || !normal.send("GET /packs/01/big.bundle HTTP/1.1\r\nHost: service\r\nConnection: close\r\n\r\n"))
        return false;
    std::string answer = normal.answer(std::chrono::seconds(10));
    return answer.rfind("HTTP/1.1 200", 0) == 0 && answer.size() > ServiceProgram::kFileBytes &&
           answer.compare(answer.size() - 10, 10, std::string(10, 'x')) == 0;
}

// Sends `piece` after `start` until the service stops taking it or `most` bytes are sent; the
// bytes sent.
std::size_t flood(Connection& connection, const std::string& start, const std::string& piece, std::size_t most) {
    if (!connection.send(start)) return 0;
    std::size_t sent = start.size();
    while (sent < most && connection.send(piece)) sent += piece.size();
    return sent;
}

TEST(ServiceAbuse, EachIsRefusedOrOutlastedWhileANormalClientIsServedAndMemoryStaysBounded) {
    constexpr std::size_t kMiB = 1 << 20;
    struct Case {
        const char* what;
        // The abuse, begun; it may go on while the normal client is served, and ends when
        // `stop` is set.
        std::function<void(int port, std::atomic<bool>& stop)> abuse;
    };
    const std::string line(1000, 'h');
    const Case cases[] = {
        {"a head of header lines without end",
         [&](int port, std::atomic<bool>&) {
             Connection c(port, "127.0.0.1");
             std::size_t sent = flood(c, "GET /packs/01/big.bundle HTTP/1.1\r\n", "X-Filler: " + line + "\r\n", 256 * kMiB);
             EXPECT_LT(sent, 256 * kMiB) << "the service stopped taking it";
         }},
        {"a POST of 1.5 GB",
         [&](int port, std::atomic<bool>&) {
             Connection c(port, "127.0.0.1");
             std::size_t sent =
                 flood(c, "POST /packs/01/big.bundle HTTP/1.1\r\nContent-Length: 1500000000\r\n\r\n", std::string(kMiB, 'b'), 256 * kMiB);
             EXPECT_LT(sent, 256 * kMiB) << "the service stopped taking it";
         }},
        {"a GET with a body",
         [&](int port, std::atomic<bool>&) {
             Connection c(port, "127.0.0.1");
             std::size_t sent =
                 flood(c, "GET /packs/01/big.bundle HTTP/1.1\r\nContent-Length: 1500000000\r\n\r\n", std::string(kMiB, 'b'), 256 * kMiB);
             EXPECT_LT(sent, 256 * kMiB) << "the service stopped taking it";
         }},
        {"100 clients that trickle their heads",
         [&](int port, std::atomic<bool>& stop) {
             std::vector<std::unique_ptr<Connection>> slow;
             for (int i = 0; i < 100; ++i) {
                 slow.push_back(std::make_unique<Connection>(port, "127.0.0.1"));
                 slow.back()->send("GET /packs/01/big.bundle HTTP/1.1\r\n");
             }
             // A header line from each, every fifth of a second, until the normal client is done.
             while (!stop) {
                 for (auto& c : slow) c->send("X-Slow: 1\r\n");
                 std::this_thread::sleep_for(std::chrono::milliseconds(200));
             }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ServiceProgram service;
        ASSERT_GT(service.port(), 0);
        ASSERT_TRUE(servedWhole(service.port())) << "before the abuse";
        long before = service.kilobytes("VmRSS:");
        std::atomic<bool> stop{false};
        std::thread abuse([&] { c.abuse(service.port(), stop); });
        // Once it is under way, a normal client is served.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(servedWhole(service.port()));
        stop = true;
        abuse.join();
        EXPECT_TRUE(servedWhole(service.port())) << "after the abuse";
        long peak = service.kilobytes("VmHWM:");
        EXPECT_LE(peak - before, 48 * 1024) << "from " << before << " KB to a peak of " << peak << " KB";
    }
}

// Each head the gate refuses gets the status that says why and is closed; what fits is
// answered, two heads sent at once one after the other.
TEST(ServiceAbuse, HeadsOutsideTheLimitsGetTheStatusThatSaysWhy) {
    ServiceProgram service;
    ASSERT_GT(service.port(), 0);
    const std::string get = "GET /packs/01/big.bundle HTTP/1.1\r\nHost: s\r\n";
    std::string manyLines = get;
    for (std::size_t i = 0; i < service_limits::kHeadLines + 1; ++i) manyLines += "X-Line: " + std::to_string(i) + "\r\n";
    struct Case {
        const char* what;
        std::string head;
        const char* status;
    } cases[] = {
        {"a plain GET", get + "Connection: close\r\n\r\n", "HTTP/1.1 200"},
        {"a HEAD", "HEAD /packs/01/big.bundle HTTP/1.1\r\nConnection: close\r\n\r\n", "HTTP/1.1 200"},
        {"a body of none", get + "Content-Length: 0\r\nConnection: close\r\n\r\n", "HTTP/1.1 200"},
        {"a DELETE", "DELETE /packs/01/big.bundle HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed"},
        {"a body in chunks", get + "Transfer-Encoding: chunked\r\n\r\n", "HTTP/1.1 413 Content Too Large"},
        {"more header lines than allowed", manyLines + "\r\n", "HTTP/1.1 431 Request Header Fields Too Large"},
        {"a line longer than a head", get + "X-Long: " + std::string(service_limits::kHeadBytes, 'l') + "\r\n\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large"},
        {"bare line feeds", "GET /packs/01/big.bundle HTTP/1.1\nHost: s\n\n", "HTTP/1.1 400 Bad Request"},
        {"no version", "GET /packs/01/big.bundle\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"a header without a name", get + ": nothing\r\n\r\n", "HTTP/1.1 400 Bad Request"},
    };
    for (const auto& c : cases) {
        Connection connection(service.port(), "127.0.0.4");
        ASSERT_TRUE(connection.connected()) << c.what;
        connection.send(c.head);
        std::string answer = connection.answer(std::chrono::seconds(10));
        EXPECT_EQ(answer.rfind(c.status, 0), 0u) << c.what << ": " << answer.substr(0, 60);
    }
    Connection both(service.port(), "127.0.0.4");
    both.send(get + "\r\n" + get + "Connection: close\r\n\r\n");
    std::string answers = both.answer(std::chrono::seconds(10));
    EXPECT_EQ(answers.rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_NE(answers.find("HTTP/1.1 200", ServiceProgram::kFileBytes), std::string::npos) << "the second answer after the first";
}

// One address holds at most its share of the connections: those past it are answered "503"
// at once and closed; another address is served.
TEST(ServiceAbuse, OneAddressHoldsNoMoreThanItsShareOfTheConnections) {
    ServiceProgram service;
    ASSERT_GT(service.port(), 0);
    constexpr std::size_t kCrowd = service_limits::kConnectionsPerClient + 44;
    std::vector<std::unique_ptr<Connection>> crowd;
    for (std::size_t i = 0; i < kCrowd; ++i) crowd.push_back(std::make_unique<Connection>(service.port(), "127.0.0.3"));
    // The answers that come, until as many as are due have come or a watchdog is over.
    std::size_t refused = 0;
    std::vector<pollfd> fds;
    for (const auto& c : crowd) fds.push_back({c->fd(), POLLIN, 0});
    for (auto until = Clock::now() + std::chrono::seconds(5);
         refused < kCrowd - service_limits::kConnectionsPerClient && Clock::now() < until;) {
        if (poll(fds.data(), fds.size(), 100) <= 0) continue;
        for (std::size_t i = 0; i < fds.size(); ++i)
            if (fds[i].revents) {
                refused += crowd[i]->answer(std::chrono::milliseconds(100)).rfind("HTTP/1.1 503", 0) == 0;
                fds[i].fd = -1;
            }
    }
    EXPECT_EQ(refused, kCrowd - service_limits::kConnectionsPerClient);
    EXPECT_TRUE(servedWhole(service.port()));
}

}  // namespace
