/*
 * Runs one thread that polls a wake pipe, the listening socket and the connections whose heads are
 * still being read. A connection whose head is whole moves to a worker, which answers and puts it
 * in returned_, then writes to the pipe so that the thread picks it up. waiting_ belongs to the
 * gate's thread, while returned_ and the counts of held connections are shared under mutex_. A
 * connection counted in acceptAll is uncounted in close, which locks mutex_ itself and so must be
 * called without it.
 */
#include "tools/ConnectionGate.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include <httplib.h>

#include "tools/ClientStream.h"
#include "tools/RequestHead.h"
#include "tools/ServiceLimits.h"

namespace {

std::string addressText(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    else if (address.ss_family == AF_INET6) inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
    return text;
}

int boundPort(int socket) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6&>(address).sin6_port);
    return 0;
}

// A short answer that closes the connection, written only as far as the socket takes it
// at once: a client that does not read it is not waited for. What the client sent and the
// socket holds unread is taken first (a little of it at most): closed with bytes unread,
// the connection would be reset, and the client might lose the answer.
void answerAndClose(int socket, int status, const char* reason, const char* extra = "") {
    // extra holds whole header lines, each with its own line end, since the blank line that ends
    // the head follows it directly.
    std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: 0\r\nConnection: close\r\n" +
                         extra + "\r\n";
    [[maybe_unused]] ssize_t sent = ::send(socket, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    // At most 4 x 16 KiB = 64 KiB is taken, so a client that keeps sending cannot hold the caller
    // here.
    char unread[16 * 1024];
    for (int i = 0; i < 4 && ::recv(socket, unread, sizeof unread, MSG_DONTWAIT) > 0; ++i) {
    }
    ::close(socket);
}

}  // namespace

// serve runs on the workers, several at once; note is called from them and from the gate's thread,
// in acceptAll with mutex_ held, so it must not call stop.
ConnectionGate::ConnectionGate(Serve serve, Note note) : serve_(std::move(serve)), note_(std::move(note)) {}

ConnectionGate::~ConnectionGate() { stop(); }

bool ConnectionGate::listen(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
    for (addrinfo* at = found; at && listening_ < 0; at = at->ai_next) {
        // Non-blocking, because acceptAll accepts until the call fails: a blocking socket would
        // stall the gate there once the queue is empty.
        int socket = ::socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, at->ai_protocol);
        if (socket < 0) continue;
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // The queue of connections not yet accepted is as long as the system allows: a crowd
        // arriving together is taken, not turned back to try again a second later.
        if (::bind(socket, at->ai_addr, at->ai_addrlen) == 0 && ::listen(socket, SOMAXCONN) == 0) listening_ = socket;
        else ::close(socket);
    }
    freeaddrinfo(found);
    if (listening_ < 0) return false;
    // Asked of the socket, since port 0 lets the system choose.
    port_ = boundPort(listening_);
    return port_ > 0;
}

bool ConnectionGate::start(const std::string& host, int port) {
    int wake[2];
    if (!listen(host, port) || pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    // Made before the thread, which hands connections to it; stop also takes its presence as the
    // sign that there is something to stop.
    workers_ = std::make_unique<httplib::ThreadPool>(service_limits::kWorkers);
    thread_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "nura-gate");
        // An exception that left the thread's function would end the whole process.
        try {
            run();
        } catch (const std::exception& e) {
            note_(std::string("the connection gate stopped: ") + e.what());
        } catch (...) {
            note_("the connection gate stopped");
        }
    });
    return true;
}

void ConnectionGate::stop() {
    if (!workers_ || stopping_.exchange(true)) return;
    wake();
    // The join comes first: only then may this thread touch waiting_, which has no lock.
    if (thread_.joinable()) thread_.join();
    for (auto& connection : waiting_) close(connection);
    waiting_.clear();
    // The answers under way end; what comes back after is closed.
    workers_->shutdown();
    std::lock_guard lock(mutex_);
    // Closed directly: close(connection) would lock mutex_ a second time and deadlock.
    for (auto& connection : returned_) ::close(connection.socket);
    returned_.clear();
    ::close(listening_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
}

void ConnectionGate::wake() {
    char byte = 1;
    // The pipe does not block: when it is full, a wake is already pending and the lost byte does
    // not matter.
    [[maybe_unused]] ssize_t written = ::write(wakeWrite_, &byte, 1);
}

void ConnectionGate::run() {
    std::vector<pollfd> fds;
    while (!stopping_) {
        fds.assign({{wakeRead_, POLLIN, 0}, {listening_, POLLIN, 0}});
        auto now = Clock::now();
        auto soonest = now + std::chrono::hours(1);
        for (const auto& c : waiting_) {
            fds.push_back({c.socket, POLLIN, 0});
            // Until a first byte is there both limits count; after it, only the head's.
            soonest = std::min(soonest, c.arrived.empty() ? std::min(c.idleBy, c.headBy) : c.headBy);
        }
        // The cast drops the fraction, so 1 is added: 2.7 ms left waits 3 ms, where 2 would wake
        // just before the limit and poll again.
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(soonest - now).count() + 1;
        if (::poll(fds.data(), fds.size(), static_cast<int>(std::clamp<long long>(wait, 0, 60000))) < 0 && errno != EINTR) break;
        if (fds[0].revents & POLLIN) {
            char drain[256];
            while (::read(wakeRead_, drain, sizeof drain) > 0) {
            }
        }
        if (stopping_) break;
        // What polled ready was found before the list changes below; new entries wait a turn.
        std::vector<Connection> still;
        now = Clock::now();
        for (std::size_t i = 0; i < waiting_.size(); ++i) {
            Connection& c = waiting_[i];
            bool keep = true;
            // The first two entries are the pipe and the listening socket, so waiting_[i] was
            // polled at i + 2.
            if (fds[i + 2].revents) keep = readHead(c);
            // A new connection has both limits at the same moment, so silence earns it a 408 here;
            // a kept-alive one normally reaches idleBy first and is closed without an answer.
            if (keep && now >= c.headBy) {
                refuse(c, 408, "Request Timeout", "its head did not come whole in time");
                keep = false;
            } else if (keep && c.arrived.empty() && now >= c.idleBy) {
                close(c);
                keep = false;
            }
            if (keep) still.push_back(std::move(c));
        }
        waiting_ = std::move(still);
        std::deque<Connection> back;
        {
            std::lock_guard lock(mutex_);
            // Swapped out so that the lock is free again before examine, which may close a
            // connection and take the lock itself.
            back.swap(returned_);
        }
        // Examined at once: a client that sends ahead may have its next head whole in arrived
        // already, and the socket would not signal it again.
        for (auto& c : back)
            if (examine(c)) waiting_.push_back(std::move(c));
        if (fds[1].revents & POLLIN) acceptAll();
    }
}

void ConnectionGate::acceptAll() {
    for (;;) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        int socket = ::accept4(listening_, reinterpret_cast<sockaddr*>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0) return;
        // An answer's head and body go out in sends of their own: held back for the peer's
        // delayed acknowledgement, each answer after a connection's first waited 40 ms more.
        int noDelay = 1;
        setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        std::string client = addressText(address);
        {
            std::lock_guard lock(mutex_);
            std::size_t& ofClient = perClient_[client];
            if (held_ >= service_limits::kConnections || ofClient >= service_limits::kConnectionsPerClient) {
                // The lookup made an entry of 0 for a new address; left there, refused clients
                // would make the map grow.
                if (ofClient == 0) perClient_.erase(client);
                note_("refused " + client + ": 503, " + (held_ >= service_limits::kConnections ? "too many connections"
                                                                                              : "too many connections from one address"));
                answerAndClose(socket, 503, "Service Unavailable", "Retry-After: 1\r\n");
                continue;
            }
            ++ofClient;
            ++held_;
        }
        auto now = Clock::now();
        waiting_.push_back({socket, client, {}, now + service_limits::kHeadTime, now + service_limits::kHeadTime, 0});
    }
}

bool ConnectionGate::readHead(Connection& connection) {
    char chunk[4096];
    // One byte beyond the limit may be read, so that arrived can exceed it and the check can see
    // that. The room is also never 0, which recv would answer with 0, like a closed peer. With a
    // limit of 100 and 100 bytes arrived, it is 1.
    std::size_t room = service_limits::kHeadBytes + 1 - std::min(connection.arrived.size(), service_limits::kHeadBytes);
    ssize_t got = ::recv(connection.socket, chunk, std::min(sizeof chunk, room), 0);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
    if (got <= 0) {
        close(connection);
        return false;
    }
    // The whole head is due from its first byte on.
    if (connection.arrived.empty()) connection.headBy = std::min(connection.headBy, Clock::now() + service_limits::kHeadTime);
    connection.arrived.append(chunk, static_cast<std::size_t>(got));
    return examine(connection);
}

bool ConnectionGate::examine(Connection& connection) {
    std::size_t length = 0;
    auto verdict = RequestHead::check(connection.arrived, length);
    if (verdict == RequestHead::Verdict::Incomplete) return true;
    if (verdict == RequestHead::Verdict::Complete) {
        hand(std::move(connection));
        return false;
    }
    refuse(connection, RequestHead::status(verdict), RequestHead::reason(verdict), RequestHead::reason(verdict));
    return false;
}

void ConnectionGate::refuse(Connection& connection, int status, const char* reason, const std::string& why) {
    note_("refused " + connection.client + ": " + std::to_string(status) + ", " + why);
    // HTTP asks a 405 answer to name the methods that are allowed.
    const char* extra = status == 405 ? "Allow: GET, HEAD\r\n" : "";
    answerAndClose(connection.socket, status, reason, extra);
    // The socket is closed already; -1 leaves close only the counts to lower, since the number may
    // by now belong to another connection.
    connection.socket = -1;
    close(connection);
}

void ConnectionGate::hand(Connection connection) {
    workers_->enqueue([this, connection]() mutable {
        bool keep = false;
        try {
            ClientStream stream(connection.socket, std::move(connection.arrived));
            // With a limit of 3, the third request brings served to 3 and is the last.
            bool last = ++connection.served >= service_limits::kRequestsPerConnection || stopping_;
            keep = serve_(stream, last) && !last;
            connection.arrived = stream.takeUnread();
        } catch (const std::exception& e) {
            note_("an answer to " + connection.client + " failed: " + e.what());
        } catch (...) {
            note_("an answer to " + connection.client + " failed");
        }
        if (keep) comeBack(std::move(connection));
        else close(connection);
    });
}

void ConnectionGate::comeBack(Connection connection) {
    auto now = Clock::now();
    connection.idleBy = now + service_limits::kIdleTime;
    // Later than idleBy by the head's time. If idle time were 5 s and head time 10 s, silence
    // would end the connection 5 s after its return, while a first byte at 3 s would make readHead
    // move this limit from 15 s to 13 s.
    connection.headBy = now + service_limits::kIdleTime + service_limits::kHeadTime;
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            returned_.push_back(std::move(connection));
            wake();
            return;
        }
    }
    close(connection);
}

void ConnectionGate::close(Connection& connection) {
    if (connection.socket >= 0) ::close(connection.socket);
    connection.socket = -1;
    std::lock_guard lock(mutex_);
    if (held_ > 0) --held_;
    auto it = perClient_.find(connection.client);
    // Erased at 0, so the map keeps only addresses that hold connections.
    if (it != perClient_.end() && --it->second == 0) perClient_.erase(it);
}
