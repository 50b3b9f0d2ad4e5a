/*
 * Carries one HTTP exchange over a client's non-blocking socket. Reads drain the bytes held in
 * memory before they touch the socket, and socket reads and writes are preceded by a poll with a
 * time limit, so a silent peer makes them fail instead of hanging. After the answer, takeUnread
 * hands over what is left for the next request on the same connection.
 */
#include "tools/ClientStream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>

#include "tools/ServiceLimits.h"

namespace {

bool ready(int socket, short events, std::chrono::milliseconds wait) {
    pollfd fd{socket, events, 0};
    int got;
    do got = ::poll(&fd, 1, static_cast<int>(wait.count()));
    while (got < 0 && errno == EINTR);
    // A hang-up or an error counts as ready too, so that the recv or send that follows meets it
    // and reports it.
    return got > 0 && (fd.revents & (events | POLLHUP | POLLERR));
}

void addressOf(const sockaddr_storage& address, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

}  // namespace

bool ClientStream::is_readable() const { return read_ < arrived_.size() || ready(socket_, POLLIN, service_limits::kWriteTime); }

bool ClientStream::is_writable() const { return ready(socket_, POLLOUT, service_limits::kWriteTime); }

ssize_t ClientStream::read(char* into, size_t size) {
    // Held bytes are returned alone, without waiting to fill the buffer: with 10 left and room for
    // 4096, the result is 10.
    if (read_ < arrived_.size()) {
        size_t count = std::min(size, arrived_.size() - read_);
        std::memcpy(into, arrived_.data() + read_, count);
        read_ += count;
        return static_cast<ssize_t>(count);
    }
    if (!ready(socket_, POLLIN, service_limits::kWriteTime)) return -1;
    ssize_t got;
    do got = ::recv(socket_, into, size, 0);
    while (got < 0 && errno == EINTR);
    return got;
}

ssize_t ClientStream::write(const char* from, size_t size) {
    for (;;) {
        if (!ready(socket_, POLLOUT, service_limits::kWriteTime)) return -1;
        // Without MSG_NOSIGNAL, writing to a closed peer would raise SIGPIPE, which ends the
        // process by default.
        ssize_t sent = ::send(socket_, from, size, MSG_NOSIGNAL);
        // A socket that polled writable may still refuse the bytes, so those errors poll again; a
        // partial send returns its count.
        if (sent >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return sent;
    }
}

void ClientStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) addressOf(address, ip, port);
}

void ClientStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) addressOf(address, ip, port);
}

std::string ClientStream::takeUnread() {
    std::string rest = arrived_.substr(read_);
    arrived_.clear();
    read_ = 0;
    return rest;
}
