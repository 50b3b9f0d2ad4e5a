#pragma once

#include <memory>
#include <mutex>
#include <ostream>
#include <string>

class ConnectionGate;
class ServiceRouter;

// The web service the app talks to, for development and tests: the version answer and the
// book list of an app id from DIR/service/<appid>/version.json and list_cdn.json, and every
// other file under DIR as a static file (the content packs). A "{base}" in the book list is
// replaced by this service's own address, so one catalogue works on any port. It holds to
// the limits of tools/ServiceLimits.h whatever a client sends: its connections come in
// through a gate that reads and checks each request head; a file is answered whole or in
// one range.
class ContentService {
public:
    ContentService(std::string root, std::ostream& log);
    ~ContentService();
    ContentService(const ContentService&) = delete;
    ContentService& operator=(const ContentService&) = delete;

    // Binds to the host and port (0: any free port) and serves on threads of its own.
    bool start(const std::string& host, int port);
    void stop();
    int port() const { return port_; }
    std::string baseUrl() const { return "http://" + host_ + ":" + std::to_string(port_); }

private:
    void routes();
    void note(const std::string& line);

    std::string root_;
    std::ostream& log_;
    std::mutex logMutex_;
    std::unique_ptr<ServiceRouter> router_;
    std::unique_ptr<ConnectionGate> gate_;
    std::string host_;
    int port_ = 0;
};
