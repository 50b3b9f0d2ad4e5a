#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "tests/support/EngineRig.h"

extern char** environ;

namespace testing_support {

// Debian's nginx serving a folder on a free loopback port, as users host packs: started by
// the test with a configuration of its own (no root needed, nothing outside its folder),
// stopped when it goes. `failing` gives paths that answer with a status instead of a file.
class NginxServer {
public:
    static constexpr const char* kProgram = "/usr/sbin/nginx";

    static bool available() { return std::filesystem::exists(kProgram); }

    // `connections`: how many it holds at once.
    explicit NginxServer(std::string root, const std::map<std::string, int>& failing = {}, int connections = 64)
        : root_(std::move(root)), connections_(connections) {
        for (int attempt = 0; attempt < 5 && !running(); ++attempt) start(failing);
    }
    ~NginxServer() { stop(); }
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    bool running() const { return pid_ > 0; }
    // The server's process, for its memory.
    pid_t pid() const { return pid_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int port() const { return port_; }
    // What nginx said, for a test that cannot start it.
    std::string errorLog() const {
        std::ifstream in(dir_.path() + "/error.log");
        return {std::istreambuf_iterator<char>(in), {}};
    }

private:
    static int freePort() {
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        int port = 0;
        if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        ::close(s);
        return port;
    }
    static bool accepts(int port) {
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(s);
        return ok;
    }

    void start(const std::map<std::string, int>& failing) {
        port_ = freePort();
        const std::string& d = dir_.path();
        std::ofstream conf(d + "/nginx.conf");
        conf << "daemon off;\nmaster_process off;\nworker_processes 1;\nerror_log " << d << "/error.log;\npid " << d
             << "/nginx.pid;\nevents { worker_connections " << connections_ << "; }\nhttp {\n  access_log " << d << "/access.log;\n";
        for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) conf << "  " << temp << "_temp_path " << d << "/" << temp << ";\n";
        conf << "  default_type application/octet-stream;\n  server {\n    listen 127.0.0.1:" << port_ << ";\n    root " << root_ << ";\n";
        for (const auto& [path, status] : failing) conf << "    location = " << path << " { return " << status << "; }\n";
        conf << "  }\n}\n";
        conf.close();
        std::string program = kProgram, e = "-e", log = d + "/error.log", p = "-p", c = "-c", file = d + "/nginx.conf";
        char* argv[] = {program.data(), e.data(), log.data(), p.data(), const_cast<char*>(d.c_str()), c.data(), file.data(), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, kProgram, nullptr, nullptr, argv, environ) != 0) return;
        for (int i = 0; i < 200; ++i) {
            if (accepts(port_)) {
                pid_ = pid;
                return;
            }
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) return;  // it could not start (the port was taken, say)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

    std::string root_;
    int connections_ = 64;
    TempDir dir_;
    int port_ = 0;
    pid_t pid_ = 0;
};

}  // namespace testing_support
