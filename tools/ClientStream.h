#pragma once

#include <string>

#include <httplib.h>

// A client's connection as the HTTP library reads and answers it: the bytes read with its
// head come first, then the socket; every wait is bounded, so a client that stops reading
// lets its worker go.
class ClientStream : public httplib::Stream {
public:
    ClientStream(int socket, std::string arrived) : socket_(socket), arrived_(std::move(arrived)) {}

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* into, size_t size) override;
    ssize_t write(const char* from, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return socket_; }

    // What arrived and was not read (the next request of a client that sends ahead).
    std::string takeUnread();

private:
    int socket_;
    std::string arrived_;
    std::size_t read_ = 0;
};
