#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ClientStream;

namespace httplib {
class ThreadPool;
}

// Where the content service's connections come in: it accepts them within the limits of
// connections held (at once, and from one address), reads each request head on its own
// thread without holding a worker, so that clients that trickle their heads keep nobody
// else waiting, and answers a head that is too large, too slow, malformed or brings a body
// with the status that says so, then closes. A whole head goes with its connection to one
// of the workers; a connection kept alive comes back for its next head.
class ConnectionGate {
public:
    // Answers one request from the stream; true when the connection stays open for the
    // next. `last`: the answer must close it.
    using Serve = std::function<bool(ClientStream& stream, bool last)>;
    using Note = std::function<void(const std::string& line)>;

    ConnectionGate(Serve serve, Note note);
    ~ConnectionGate();
    ConnectionGate(const ConnectionGate&) = delete;
    ConnectionGate& operator=(const ConnectionGate&) = delete;

    // Binds to the host and port (0: any free port) and starts taking connections.
    bool start(const std::string& host, int port);
    // Stops taking connections; the answers under way end first. Calling it again does nothing.
    void stop();
    int port() const { return port_; }
    int listening() const { return listening_; }

private:
    using Clock = std::chrono::steady_clock;
    struct Connection {
        int socket = -1;
        std::string client;
        std::string arrived;
        Clock::time_point headBy;  // the whole head, by then
        Clock::time_point idleBy;  // a first byte, by then (a kept-alive connection)
        std::size_t served = 0;
    };

    bool listen(const std::string& host, int port);
    void run();
    void acceptAll();
    // False once the connection has gone (refused, closed, or handed to a worker).
    bool readHead(Connection& connection);
    bool examine(Connection& connection);
    void refuse(Connection& connection, int status, const char* reason, const std::string& why);
    void hand(Connection connection);
    void comeBack(Connection connection);
    void close(Connection& connection);
    void wake();

    Serve serve_;
    Note note_;
    int listening_ = -1;
    int wakeRead_ = -1, wakeWrite_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::vector<Connection> waiting_;  // the gate's thread only: heads being read
    std::mutex mutex_;
    std::deque<Connection> returned_;
    std::map<std::string, std::size_t> perClient_;
    std::size_t held_ = 0;
    std::unique_ptr<httplib::ThreadPool> workers_;
    std::thread thread_;
};
