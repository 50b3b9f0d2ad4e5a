/*
 * Accepts connections on a loopback port and relays each one to the upstream port on a thread of
 * its own. Requests go up unchanged, while answers are split into head and body so that the body
 * can be counted, cut short or held. A test arms a cut first and then makes its request: the relay
 * that sees a matching GET path takes the cut and clears it. The armed cut and the list of relay
 * threads share one mutex; the stop flag, the length switch and the byte count are atomics used
 * without it.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// A loopback proxy in front of a web server that does to answers what weak networks do: the
// answer to a request for a path that holds a given name is cut (the connection closed) or
// held (a stall) after so many bytes of its body, once; and answers can lose their
// Content-Length, their end then being the connection's. It counts the body bytes it passes.
class CuttingProxy {
public:
    explicit CuttingProxy(int upstreamPort) : upstream_(upstreamPort) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // Port 0 lets the system pick a free port; getsockname then writes the chosen one into
        // this same address.
        sockaddr_in address = loopback(0);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 16);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~CuttingProxy() {
        stopping_ = true;
        // The acceptor ends first, so no relay can be added once the list is taken.
        acceptor_.join();
        std::vector<std::thread> connections;
        {
            // The list is swapped out under the lock but joined outside it: a relay may still need
            // the mutex to look up a cut, and joining it with the lock held could hang.
            std::lock_guard lock(mutex_);
            connections.swap(connections_);
        }
        for (auto& t : connections) t.join();
        ::close(listener_);
    }
    CuttingProxy(const CuttingProxy&) = delete;
    CuttingProxy& operator=(const CuttingProxy&) = delete;

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // The name matches anywhere in the request's path, and a second call replaces a cut not yet
    // taken. With 0 bytes the head still passes, and the cut comes when the first body bytes
    // arrive.
    void cutNext(const std::string& name, std::size_t afterBodyBytes, bool stall = false) {
        std::lock_guard lock(mutex_);
        target_ = name;
        budget_ = static_cast<long long>(afterBodyBytes);
        stall_ = stall;
    }
    void dropContentLength(bool drop) { dropLength_ = drop; }
    std::size_t bodyBytes() const { return bodyBytes_; }
    void resetCount() { bodyBytes_ = 0; }

private:
    static sockaddr_in loopback(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        return address;
    }
    static bool sendAll(int fd, const char* data, std::size_t size) {
        while (size > 0) {
            // send may take only part of the data, hence the loop. MSG_NOSIGNAL makes a connection
            // closed by the other side an error here instead of a signal that would end the test
            // process.
            ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
            if (n <= 0) return false;
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

    void acceptLoop() {
        while (!stopping_) {
            pollfd p{listener_, POLLIN, 0};
            // The wait is short so that the stop flag is looked at about every 20 milliseconds
            // even when nobody connects.
            if (::poll(&p, 1, 20) <= 0) continue;
            int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            std::lock_guard lock(mutex_);
            connections_.emplace_back([this, client] { relay(client); });
        }
    }

    // One connection: requests pass as they are; answers go through the cuts.
    void relay(int client) {
        int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(upstream_);
        if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(client);
            ::close(server);
            return;
        }
        Answer answer;
        std::string path;
        char buffer[16384];
        bool open = true;
        while (open && !stopping_) {
            // A held answer asks for no read events from the server; otherwise its unread bytes
            // would wake poll again and again.
            pollfd fds[2] = {{client, POLLIN, 0}, {server, static_cast<short>(answer.held ? 0 : POLLIN), 0}};
            if (::poll(fds, 2, 20) <= 0) continue;
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                std::string_view request(buffer, static_cast<std::size_t>(n));
                // A request line starts each request; its path picks the answer's cut.
                if (request.starts_with("GET ")) {
                    // For "GET /a/b.png HTTP/1.1" the next space is at 12, so 8 characters from 4
                    // give "/a/b.png".
                    path = std::string(request.substr(4, request.find(' ', 4) - 4));
                    answer = Answer{};
                    std::lock_guard lock(mutex_);
                    if (!target_.empty() && path.find(target_) != std::string::npos) {
                        answer.budget = budget_;
                        answer.stall = stall_;
                        // Taken once: a retry of the same path passes whole unless the test arms
                        // another cut.
                        target_.clear();
                    }
                }
                if (!sendAll(server, buffer, static_cast<std::size_t>(n))) break;
            }
            if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
                ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                open = pass(answer, client, buffer, static_cast<std::size_t>(n));
            }
        }
        ::close(client);
        ::close(server);
    }

    struct Answer {
        bool inBody = false;
        std::string head;
        long long length = -1;  // the body's announced length
        long long sent = 0;     // body bytes passed
        long long budget = -1;  // body bytes to pass before the cut, -1 for none
        bool stall = false;
        bool held = false;
        bool closeAtEnd = false;
    };

    // Passes answer bytes on; false when the connection is to close.
    bool pass(Answer& a, int client, const char* data, std::size_t size) {
        if (a.held) return true;
        if (!a.inBody) {
            // The head may come in several pieces; nothing reaches the client until its blank line
            // is there.
            a.head.append(data, size);
            auto end = a.head.find("\r\n\r\n");
            if (end == std::string::npos) return true;
            // The head keeps the line end of its last header, so another header can be appended;
            // the blank line is skipped here and put back below.
            std::string head = a.head.substr(0, end + 2), rest = a.head.substr(end + 4);
            a.length = lengthOf(head);
            if (dropLength_) {
                // Without a length the client knows the body's end only by the close, so passBody
                // closes once the length read above has passed.
                head = withoutLength(head) + "Connection: close\r\n";
                a.closeAtEnd = true;
            }
            head += "\r\n";
            a.inBody = true;
            if (!sendAll(client, head.data(), head.size())) return false;
            return rest.empty() || passBody(a, client, rest.data(), rest.size());
        }
        return passBody(a, client, data, size);
    }
    bool passBody(Answer& a, int client, const char* data, std::size_t size) {
        auto n = static_cast<long long>(size);
        // With a budget of 1000 and 600 already sent, a piece of 700 passes only 400 bytes.
        if (a.budget >= 0) n = std::min(n, a.budget - a.sent);
        if (n > 0 && !sendAll(client, data, static_cast<std::size_t>(n))) return false;
        a.sent += n;
        bodyBytes_ += static_cast<std::size_t>(n);
        // Checked before the announced end, so a budget equal to the body's length still cuts or
        // holds.
        if (a.budget >= 0 && a.sent >= a.budget) {
            if (!a.stall) return false;
            a.held = true;  // nothing more of this answer comes; the connection stays open
            return true;
        }
        if (a.length >= 0 && a.sent >= a.length) {
            if (a.closeAtEnd) return false;
            a = Answer{};  // the next answer on the connection starts
        }
        return true;
    }
    static long long lengthOf(const std::string& head) {
        std::string lower = head;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        auto at = lower.find("\r\ncontent-length:");
        // 17 is the length of the searched text, line break included; stoll skips the blank before
        // the number. Lowering the case moves no character, so the position holds in the original
        // head.
        return at == std::string::npos ? -1 : std::stoll(head.substr(at + 17));
    }
    static std::string withoutLength(const std::string& head) {
        std::string out;
        std::size_t start = 0;
        while (start < head.size()) {
            std::size_t end = head.find("\r\n", start);
            std::string line = head.substr(start, end - start + 2);
            std::string lower = line;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            // Connection goes too, since the caller adds its own.
            if (!lower.starts_with("content-length:") && !lower.starts_with("connection:")) out += line;
            start = end + 2;
        }
        return out;
    }

    int upstream_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> dropLength_{false};
    std::atomic<std::size_t> bodyBytes_{0};
    // Guards the armed cut (target, budget, stall) and the list of connections.
    std::mutex mutex_;
    std::string target_;
    long long budget_ = -1;
    bool stall_ = false;
    std::thread acceptor_;
    std::vector<std::thread> connections_;
};

}  // namespace testing_support
