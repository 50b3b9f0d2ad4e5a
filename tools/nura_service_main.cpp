// nura-service --root DIR [--port N] [--host ADDRESS] [--port-file FILE]
// Serves the web service and the content packs of DIR until it is interrupted. With
// --port 0 it takes any free port; --port-file then tells which one.
#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "tools/CommandLine.h"
#include "tools/ContentService.h"

namespace {
const std::string kUsage = "nura-service --root DIR [--port N] [--host ADDRESS] [--port-file FILE]";
int usage(const std::string& problem) {
    std::cerr << "nura-service: " << problem << "\n"
              << "usage: " << kUsage << "\n";
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    if (auto done = CommandLine::screen(argc, argv, kUsage, {"--root", "--host", "--port", "--port-file"})) return *done;
    std::string root;
    std::string host = "127.0.0.1";
    std::string portFile;
    int port = 8080;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) return usage(arg + " needs a value");
        std::string value = argv[++i];
        if (arg == "--root") root = value;
        else if (arg == "--host") host = value;
        else if (arg == "--port-file") portFile = value;
        else if (arg == "--port") {
            try {
                port = std::stoi(value);
            } catch (const std::exception&) {
                return usage("--port takes a number, not '" + value + "'");
            }
            if (port < 0 || port > 65535) return usage("--port takes 0 to 65535");
        } else {
            return usage("unknown option '" + arg + "'");
        }
    }
    if (root.empty()) return usage("--root is needed");

    // Interrupts are taken by a thread of their own, which stops the server cleanly.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    ContentService service(root, std::cout);
    if (!service.start(host, port)) {
        std::cerr << "nura-service: cannot listen on " << host << ":" << port << "\n";
        return 1;
    }
    std::cout << "nura-service: listening on " << service.baseUrl() << " for " << root << std::endl;
    if (!portFile.empty()) std::ofstream(portFile) << service.port() << "\n";

    int signal = 0;
    sigwait(&stopSignals, &signal);
    std::cout << "nura-service: stopping" << std::endl;
    service.stop();
    return 0;
}
