#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/EngineRig.h"
#include "tests/support/NginxServer.h"

namespace testing_support {

// A catalogue of the content service's layout published with `nura-pack publish` into a
// folder of its own, and nginx's site for it.
class PublishedCatalogue {
public:
    explicit PublishedCatalogue(std::string root) : root_(std::move(root)) {}

    const std::string& root() const { return root_; }
    const std::string& out() const { return out_.path(); }
    std::string webRoot() const { return out_.path() + "/www"; }
    std::string serverBlock() const { return out_.path() + "/nginx.conf"; }
    const std::string& said() const { return said_; }

    // nura-pack publish ROOT OUT --base BASE --listen 127.0.0.1:PORT: its exit code; what it
    // printed in said().
    int publish(const std::string& base, int port) {
        std::string log = out_.path() + "/publish.txt";
        std::string command = std::string(NURA_PACK_BIN) + " publish '" + root_ + "' '" + out_.path() + "' --base '" + base +
                              "' --listen 127.0.0.1:" + std::to_string(port) + " > '" + log + "' 2>&1";
        int status = std::system(command.c_str());
        std::ifstream in(log);
        said_.assign(std::istreambuf_iterator<char>(in), {});
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The site of nginx serving the catalogue published for the port it listens on, reached
    // at `base` (its own address when none is given). A publish that fails leaves the site
    // empty, and said() says why.
    NginxServer::Site site(std::function<std::string(int port)> base = {}) {
        return [this, base](int port, const std::string&) {
            std::string address = base ? base(port) : "http://127.0.0.1:" + std::to_string(port);
            return publish(address, port) == 0 ? "  include " + serverBlock() + ";\n" : std::string();
        };
    }

private:
    std::string root_;
    TempDir out_;
    std::string said_;
};

}  // namespace testing_support
