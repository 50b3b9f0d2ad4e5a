#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/EngineRig.h"

namespace testing_support {

// The demo catalogue as the run command serves it: the service's answers and a content
// pack for every book listed in demo/packs/versions.txt, made with the pack builder.
class DemoRoot {
public:
    DemoRoot() {
        namespace fs = std::filesystem;
        fs::copy(NURA_DEMO_ROOT, path(), fs::copy_options::recursive);
        std::string packs = std::string(NURA_DEMO_ROOT) + "/../packs";
        std::ifstream versions(packs + "/versions.txt");
        std::string line;
        while (std::getline(versions, line)) {
            std::istringstream words(line);
            std::string book, version;
            if (!(words >> book >> version) || book.front() == '#') continue;
            std::string command = std::string(NURA_PACK_BIN) + " --version " + version + " '" + packs + "/" + book + "' '" +
                                  path() + "/packs/" + book + "' > /dev/null";
            ok_ = ok_ && std::system(command.c_str()) == 0;
        }
    }
    const std::string& path() const { return dir_.path(); }
    // Every pack was made.
    bool ok() const { return ok_; }

private:
    TempDir dir_;
    bool ok_ = true;
};

}  // namespace testing_support
