#pragma once

#include <filesystem>
#include <string>

#include "tests/support/NginxServer.h"

namespace testing_support {

// A caching proxy in front of a server, as a network's edge cache stands in front of a
// publisher's: nginx keeps what the origin answers (as long as its Cache-Control says, ten
// minutes when it says nothing), one request to the origin for the clients that ask for the
// same thing at once, and "X-Cache" says whether an answer came from the cache. `purge`
// throws every kept copy away, as an edge's purge does.
class EdgeCache {
public:
    explicit EdgeCache(int originPort, int connections = 64) : server_(site(originPort), connections) {}

    bool running() const { return server_.running(); }
    std::string url(const std::string& path) const { return server_.url(path); }
    int port() const { return server_.port(); }
    pid_t pid() const { return server_.pid(); }
    std::string errorLog() const { return server_.errorLog(); }
    // The copies go; what the edge knows of them stays, and finds them gone: the next
    // request for each goes to the origin again.
    void purge() const {
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(server_.folder() + "/cache", error))
            if (entry.is_regular_file()) std::filesystem::remove(entry.path(), error);
    }

private:
    static NginxServer::Site site(int originPort) {
        return [originPort](int port, const std::string& folder) {
            return "  proxy_cache_path " + folder +
                   "/cache levels=1:2 keys_zone=edge:4m inactive=1d use_temp_path=off;\n"
                   "  server {\n    listen 127.0.0.1:" +
                   std::to_string(port) +
                   ";\n    location / {\n"
                   "      proxy_pass http://127.0.0.1:" +
                   std::to_string(originPort) +
                   ";\n"
                   "      proxy_cache edge;\n      proxy_cache_valid 200 10m;\n      proxy_cache_revalidate on;\n"
                   "      proxy_cache_lock on;\n      proxy_cache_lock_timeout 60s;\n      proxy_cache_lock_age 60s;\n"
                   "      add_header X-Cache $upstream_cache_status always;\n    }\n  }\n";
        };
    }

    NginxServer server_;
};

}  // namespace testing_support
