#pragma once

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <vector>
#include <string>
#include <thread>

namespace testing_support {

// A real HTTP server on a free loopback port for one test; routes are added before start().
class TestHttpServer {
public:
    httplib::Server server;

    // Returns once the server listens: a stop asked before that would be lost (the server
    // library only stops a server that runs), and the end of the test would wait for ever.
    void start() {
        port_ = server.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server.listen_after_bind(); });
        for (int i = 0; i < 10000 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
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

// Files served as a web server that resumes serves them: an ETag each, Range answered by the
// server library, If-Range honoured (a range of a file whose tag has changed is answered
// whole). It can cut its next answer after so many bytes, as a network that drops does,
// and counts the body bytes it sent. Its handlers run on the server's threads.
class ResumingFiles {
public:
    void put(const std::string& name, std::string content, std::string etag) {
        std::lock_guard lock(mutex_);
        files_[name] = {std::move(content), std::move(etag)};
    }
    bool has(const std::string& name) {
        std::lock_guard lock(mutex_);
        return files_.contains(name);
    }
    void cutNextAfter(std::size_t bytes) { cut_ = static_cast<long long>(bytes); }
    std::size_t bytesSent() const { return sent_; }
    void resetCount() { sent_ = 0; }
    // Answers a GET for the file of that name.
    void answer(const std::string& name, const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        auto file = files_.find(name);
        if (file == files_.end()) {
            res.status = 404;
            return;
        }
        res.set_header("ETag", file->second.etag);
        std::string ifRange = req.get_header_value("If-Range");
        if (!ifRange.empty() && ifRange != file->second.etag) const_cast<httplib::Request&>(req).ranges.clear();
        auto content = std::make_shared<std::string>(file->second.content);
        auto budget = std::make_shared<long long>(cut_.exchange(-1));
        res.set_content_provider(content->size(), "application/octet-stream",
                                 [this, content, budget](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                     std::size_t n = std::min<std::size_t>(length, 4096);
                                     if (*budget >= 0) {
                                         if (*budget == 0) return false;  // the connection drops here
                                         n = std::min<std::size_t>(n, static_cast<std::size_t>(*budget));
                                         *budget -= static_cast<long long>(n);
                                     }
                                     sent_ += n;
                                     return sink.write(content->data() + offset, n);
                                 });
    }

private:
    struct File {
        std::string content;
        std::string etag;
    };
    std::mutex mutex_;
    std::map<std::string, File> files_;
    std::atomic<long long> cut_{-1};
    std::atomic<std::size_t> sent_{0};
};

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

// A loopback port where nothing answers: bound (so that no other server of the run can take
// it) but never listening, for as long as this lives; a connection to it is refused.
class ClosedPort {
public:
    ClosedPort() {
        socket_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~ClosedPort() { close(socket_); }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;
    int port() const { return port_; }

private:
    int socket_ = -1;
    int port_ = 0;
};

}  // namespace testing_support
