#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/EngineRig.h"

extern char** environ;

namespace testing_support {

// Debian's nginx serving a folder on a free loopback port, as users host packs: started by
// the test with a configuration of its own (no root needed, nothing outside its folder),
// stopped when it goes. `failing` gives paths that answer with a status instead of a file.
// A site of the test's making (a published catalogue's server block, an edge cache) takes
// the place of the folder's.
class NginxServer {
public:
    static constexpr const char* kProgram = "/usr/sbin/nginx";
    // What goes inside the http block for the port the server is to listen on; `folder` is
    // the server's own (for a cache's files, say).
    using Site = std::function<std::string(int port, const std::string& folder)>;

    static bool available() { return std::filesystem::exists(kProgram); }

    // `connections`: how many it holds at once.
    explicit NginxServer(std::string root, const std::map<std::string, int>& failing = {}, int connections = 64)
        : NginxServer(folderSite(std::move(root), failing), connections) {}
    NginxServer(Site site, int connections) : site_(std::move(site)), connections_(connections) {
        for (int attempt = 0; attempt < 5 && !running(); ++attempt) start();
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
        std::ifstream log(dir_.path() + "/error.log"), output(dir_.path() + "/output");
        return std::string(std::istreambuf_iterator<char>(log), {}) + std::string(std::istreambuf_iterator<char>(output), {});
    }
    const std::string& folder() const { return dir_.path(); }
    // Whether nginx takes a site for a port (nginx -t), with what it said.
    static bool takes(const Site& site, int port, std::string& said) {
        TempDir d;
        writeConfig(d.path(), 64, site(port, d.path()));
        pid_t pid = spawn(d.path(), "-t");
        int status = -1;
        if (pid > 0) ::waitpid(pid, &status, 0);
        std::ifstream in(d.path() + "/output");
        said.assign(std::istreambuf_iterator<char>(in), {});
        return pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // The requests it has answered so far, one a line of its access log.
    int requests() const {
        std::ifstream in(dir_.path() + "/access.log");
        int lines = 0;
        for (std::string line; std::getline(in, line);) ++lines;
        return lines;
    }

private:
    static Site folderSite(std::string root, const std::map<std::string, int>& failing) {
        return [root = std::move(root), failing](int port, const std::string&) {
            std::string server = "  default_type application/octet-stream;\n  server {\n    listen 127.0.0.1:" + std::to_string(port) +
                                 ";\n    root " + root + ";\n";
            for (const auto& [path, status] : failing) server += "    location = " + path + " { return " + std::to_string(status) + "; }\n";
            return server + "  }\n";
        };
    }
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

    // The main configuration around the site, in the folder `d`.
    static void writeConfig(const std::string& d, int connections, const std::string& site) {
        std::ofstream conf(d + "/nginx.conf");
        conf << "daemon off;\nmaster_process off;\nworker_processes 1;\nerror_log " << d << "/error.log;\npid " << d
             << "/nginx.pid;\nevents { worker_connections " << connections << "; }\nhttp {\n  access_log " << d << "/access.log;\n";
        for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
            conf << "  " << temp << "_temp_path " << d << "/" << temp << ";\n";
        conf << site << "}\n";
    }
    // nginx on the configuration in `d`, with `extra` words before it (-t: test it only) and
    // its own messages into OUTPUT in the folder: its process id, 0 when it could not start.
    static pid_t spawn(const std::string& d, const std::string& extra = "") {
        std::vector<std::string> words = {kProgram};
        if (!extra.empty()) words.push_back(extra);
        for (std::string word : {std::string("-e"), d + "/error.log", std::string("-p"), d, std::string("-c"), d + "/nginx.conf"})
            words.push_back(word);
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, (d + "/output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        if (posix_spawn(&pid, kProgram, &actions, nullptr, argv.data(), environ) != 0) pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    void start() {
        port_ = freePort();
        const std::string& d = dir_.path();
        writeConfig(d, connections_, site_(port_, d));
        pid_t pid = spawn(d);
        if (pid == 0) return;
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

    Site site_;
    int connections_ = 64;
    TempDir dir_;
    int port_ = 0;
    pid_t pid_ = 0;
};

}  // namespace testing_support
