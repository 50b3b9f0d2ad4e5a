#pragma once

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <vector>
#include <string>
#include <thread>

namespace testing_support {

// A real HTTP server on a free loopback port for one test; routes are added before start().
class TestHttpServer {
public:
    httplib::Server server;

    void start() {
        port_ = server.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server.listen_after_bind(); });
    }
    ~TestHttpServer() {
        server.stop();
        if (thread_.joinable()) thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    int port_ = 0;
    std::thread thread_;
};

// What a test server was asked for; its handlers write from the server's threads.
class RequestLog {
public:
    void add(std::string entry) {
        std::lock_guard lock(mutex_);
        entries_.push_back(std::move(entry));
    }
    std::vector<std::string> all() const {
        std::lock_guard lock(mutex_);
        return entries_;
    }
    std::size_t size() const { return all().size(); }
    bool empty() const { return size() == 0; }
    void clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> entries_;
};

// Answers with the file of that key, or 404 when there is none.
inline void answerFrom(const std::map<std::string, std::string>& files, const std::string& key, httplib::Response& res) {
    auto file = files.find(key);
    if (file == files.end()) {
        res.status = 404;
        return;
    }
    res.set_content(file->second, "application/octet-stream");
}

// Answers one connection with the raw bytes given, then closes it: for answers that no
// well-behaved server sends, such as a body shorter than its Content-Length.
class RawAnswerServer {
public:
    explicit RawAnswerServer(std::string answer) : answer_(std::move(answer)) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 1);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            int client = accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            char buffer[4096];
            (void)read(client, buffer, sizeof buffer);
            // The client may hang up first (a refused answer); that must not end the test.
            (void)send(client, answer_.data(), answer_.size(), MSG_NOSIGNAL);
            close(client);
        });
    }
    ~RawAnswerServer() {
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        if (thread_.joinable()) thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    std::string answer_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// A loopback port on which nothing listens.
inline int closedPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

}  // namespace testing_support
